// The quest map: its world (tiles, nodes, markers, numbers, the monk), its screen and the first
// visit's introduction flight.
#include "frontend/journey_map.h"

#include "assets/qx_fileinfo.h"
#include "assets/section.h"
#include "effects/yzu_weather.h"
#include "fight/game.h"
#include "frontend/journey_mode.h"
#include "frontend/pselect.h"
#include "frontend/text.h"
#include "frontend/textwindow.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "kernel/qx_sobj.h"
#include "kernel/switch.h"
#include "persist/plyrprofile.h"
#include "pfx/fx.h"
#include "pfx/particle.h"
#include "pfx/qx_particle.h"
#include "pfx/texture_anim.h"
#include "platform/kit3d/RpClump.h"
#include "render/fonts.h"
#include "render/image.h"
#include "render/uvscrollgcn.h"
#include "rig/anim_proc.h"
#include "rig/bones.h"
#include "rig/plyr.h"
#include "rig/qx_anim.h"
#include "sound/snd_req.h"
#include "sound/tunes.h"
#include "stage/bgnd.h"
#include "stage/cam.h"

#include <cstdio>
#include <cstring>

extern const ssf_dir_entry ssf_dir_journey_map_scripts[];
extern const ssf_dir_entry ssf_dir_journeymapanims[];
extern const ssf_dir_entry ssf_dir_journeyintro[];
extern const qx_file_info sec_journey_map_anims;
extern const qx_file_info sec_journeyintro;
extern const qx_file_info sec_journeyforest, sec_journeyravine, sec_journeyhighlands,
    sec_journeyiceworld, sec_journeygrasslands, sec_journeydeadlands, sec_journeyrockworld,
    sec_journeylavaworld, sec_journeycanyon, sec_journeydesert, sec_journeywaterlands;

namespace {

// Packs the section into the upper 16 bits and the entry into the lower 16, so section 3, entry 2
// gives 0x00030002. An entry above 0xFFFF would spill into the section.
constexpr u32 art_id(u32 section, u32 entry) {
    return section << 16 | entry;
}

constexpr s32 kFirstTileSlot = 15;
// Also the slot of the second tile set (15 + 1). The two do not meet as long as a first visit, the
// only one that loads the intro, loads a single tile set: load_journey_map then runs one group's
// script instead of two.
constexpr s32 kIntroSlot = 16;
constexpr s32 kLoadPictureSlot = 17;
constexpr s32 kLogoSlot = 14;
constexpr u32 kOidLogo = 0x9014;
constexpr f32 kPi = 3.14159265f;
// A briefing that never answers 1 (a script that shows nothing) still leads to the fight.
constexpr s32 kMaxBriefings = 4;

} // namespace

// A row pairs a tile set's file with the art id of its model, entry 0 of that set's own section.
// The row number must therefore match the section's distance from JOURNEY_TILE_SECTION_BASE.
#define TILE(n, rec) {&rec, art_id(JOURNEY_TILE_SECTION_BASE + (n), 0)}
const journey_tile_row tile_id_map[JOURNEY_MAP_TILES] = {
    TILE(0, sec_journeyforest),     TILE(1, sec_journeyravine),    TILE(2, sec_journeyhighlands),
    TILE(3, sec_journeyiceworld),   TILE(4, sec_journeygrasslands), TILE(5, sec_journeydeadlands),
    TILE(6, sec_journeyrockworld),  TILE(7, sec_journeylavaworld), TILE(8, sec_journeycanyon),
    TILE(9, sec_journeydesert),     TILE(10, sec_journeywaterlands)};
#undef TILE

const s32 journey_generic_background_tunes[9] = {1190, 1191, 1192, 1193, 1194,
                                                 1195, 1196, 1197, 1198};
const journey_file_table journey_map_scripts_file_table = {ssf_dir_journey_map_scripts, "journey"};

// Indexed by trial minus journey_data.map_first_trial, five trials to a region. A zeroed entry
// counts as not filled in; see journey_map_node_of.
journey_map_node journey_map_nodes[JOURNEY_MAP_NODES] = {};
// Added to every z the map scripts pass in. It starts at JOURNEY_TILE_Z_START on each load and
// grows through journey_add_tile_z_offset, so a later region's places can be given relative to its
// own tile.
f32 tile_z_offset = JOURNEY_TILE_Z_START;
// Set by the latest add_journey_trial_node call and read by clone_map_subobject: objects added
// after a node share that node's visibility, so the order of calls matters.
s32 object_in_view = 1;
s32 map_weather = 0;
qxlist tileset_list = {};
qxitem current_tileset = {};
qxitem monk_item = {};
RwV3d monk_pos_1 = {};
RwV3d monk_pos_2 = {};
u32 tick_1 = 0;
u32 tick_2 = 0;
qxitem map_text_item[5] = {};
qxitem journey_logo = {};
char completed_string[20] = {};
pfx* trial_number_effect = nullptr;

namespace {

// The monk's bone list: nine pairs, the root (17) first.
const s32 kMonkBones[18] = {17, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0};

qxitem intro_item = {};
qxitem trial_number_item = {};
qxitem subtitle_proc_item = {};
// The last node stored, for the camera when the scripts left out the node it needs.
s32 last_node_stored = -1;
// Set once the camera process runs the map's programs: only then is its arrival awaited, and
// never longer than the longest flight takes.
bool camera_flying = false;
constexpr s32 kMaxFlightTicks = 3600;

// Returns at once when no flight was started, and otherwise polls once a tick until arrival or the
// tick limit. A skip moves the camera to its destination, and the loop then ends through the same
// arrival test.
void wait_for_camera(bool skippable) {
    for (s32 t = 0; camera_flying && !camera_is_at_destination() && t < kMaxFlightTicks; ++t) {
        if (skippable && check_switch_edge(journey_data.quest_port, SW_RDN)) {
            // The press skips the flight only: the briefing's window must not take it too.
            eat_switch_edge(journey_data.quest_port, SW_RDN);
            camera_glitch_to_destination();
        }
        qxproc_sleep(1.0f);
    }
}

qxobj* tile_model() {
    return reinterpret_cast<qxobj*>(qxitem_get(&current_tileset));
}
qxobj* monk() {
    return reinterpret_cast<qxobj*>(qxitem_get(&monk_item));
}
qxobj* intro_model() {
    return reinterpret_cast<qxobj*>(qxitem_get(&intro_item));
}

// Handles at most the first two clumps and accepts a null object, in which case nothing happens.
void hide_all_atomics(qxobj* o) {
    for (s32 i = 0; o && i < o->num_clumps && i < 2; ++i)
        if (o->clump[i]) RpClumpForAllAtomics(o->clump[i], hide_an_atomic, nullptr);
}

const ssf_dir_entry* container_of(const qx_file_info* file) {
    return file ? file->home : nullptr;
}

// The member of the table's container with this name, or 0.
const qx_file_info* find_member(const ssf_dir_entry* dir, const char* name) {
    if (!dir) return nullptr;
    // The walk begins at the second entry and stops at the first one without an info pointer, so
    // the first entry is never compared.
    for (const ssf_dir_entry* e = dir + 1; e->info; ++e)
        if (e->info->name && std::strcmp(e->info->name, name) == 0) return e->info;
    return nullptr;
}

// Groups count from 0 but file names from 1: group 0 loads "journey_001.cmo". When the file is
// missing the script keeps the empty state load_journey_map gave it, and run_map_function then
// finds no function to run.
void load_map_group(cmo* script, s32 group) {
    char name[32];
    std::snprintf(name, sizeof name, "%s_%03d.cmo", journey_map_scripts_file_table.stem,
                  int(group + 1));
    script->pool = &journey_data.script_pool;
    const qx_file_info* file = find_member(journey_map_scripts_file_table.container, name);
    if (!file) {
        std::fprintf(stderr, "quest map: no script for group %d\n", int(group));
        return;
    }
    cmdscript_loadfile_language(script, file);
}

// Runs one function of a map script in the quest's own context. The active script is put back
// afterwards because the caller may itself be running inside another one. An index past the
// function count is ignored, which also covers a script that failed to load.
void run_map_function(const cmo* script, u32 n) {
    if (n >= script->function_count) return;
    cmdscript* const saved = active_cmdscript;
    init_cmdscript(&journey_data.script_context);
    active_cmdscript = &journey_data.script_context;
    cmdscript_execute(script, n);
    active_cmdscript = saved;
}

// The node whose camera place the map starts from, or the last one stored.
const journey_map_node* node_or_last(s32 trial) {
    if (const journey_map_node* n = journey_map_node_of(trial)) return n;
    return last_node_stored >= 0 ? &journey_map_nodes[last_node_stored] : nullptr;
}

// Takes only x and z from the node; the height is always JOURNEY_CAMERA_HEIGHT. Without a node the
// view starts at x 0 and JOURNEY_TILE_Z_START.
RwV3d camera_view_of(const journey_map_node* n) {
    RwV3d p = n ? n->camera_place : RwV3d{0.0f, 0.0f, JOURNEY_TILE_Z_START};
    p.y = JOURNEY_CAMERA_HEIGHT;
    return p;
}

// Adds one numeral to the shared number effect. Without the effect, or once its particles are used
// up, the digit is silently left out.
void add_number_particle(const RwV3d& at, s32 digit) {
    pfx* e = trial_number_effect;
    if (!e || !qxitem_get(&trial_number_item)) return;
    pfx_instance* inst = &e->instance;
    if (inst->live_count >= inst->capacity) return;
    const s32 i = inst->live_count++;
    // All three render frames get the same values, so the numeral looks the same whichever of them
    // is drawn next.
    for (s32 frame = 0; frame < 3; ++frame) {
        u8* pos = pfx_get_field(inst, frame, PFXRF_POSITION);
        u8* col = pfx_get_field(inst, frame, PFXRF_COLOR);
        u8* size = pfx_get_field(inst, frame, PFXRF_SIZE);
        const s32 stride = pfx_get_struct_size(inst, PFXRF_POSITION);
        if (pos) {
            f32* p = pfx_f32_at(pos, stride, i);
            p[0] = at.x, p[1] = at.y, p[2] = at.z;
        }
        if (col) {
            u8* c = col + i * stride;
            c[0] = c[1] = c[2] = 255;
            // The same alpha as the 0x28 that ends the colour in init_trial_number_effect.
            c[3] = 40;
        }
        if (size) *pfx_f32_at(size, stride, i) = 40.0f;
    }
    // The numeral is the flip-book cell its age shows, and the age never advances.
    if (u8* age = pfx_get_field(inst, -2, PFXPP_AGE))
        *pfx_f32_at(age, inst->prop_stride, i) = f32(48 + digit);
}

} // namespace

// Callback for RpClumpForAllAtomics, which goes on only while it gets a non-null result. Returning
// the atomic makes the walk reach all of them.
RpAtomic* hide_an_atomic(RpAtomic* atomic, void*) {
    hide_atomic(atomic);
    return atomic;
}

// The stored trial is compared as well as the range, because a cleared or never filled node sits
// at a valid index but holds trial 0. Callers must expect null whenever the scripts skipped a
// trial.
const journey_map_node* journey_map_node_of(s32 trial) {
    const s32 i = trial - journey_data.map_first_trial;
    if (i < 0 || i >= JOURNEY_MAP_NODES) return nullptr;
    return journey_map_nodes[i].trial == trial ? &journey_map_nodes[i] : nullptr;
}

// ---- the world ----

void init_trial_number_effect(pfx_instance* inst) {
    inst->rgba = 0xFFFFFF28u;
    set_pfx_texture(inst, ANY_SECTION_SLOT, art_id(JOURNEY_SECTION, 8));
    pfx_texture_animate(inst, 256, 32, 32, 64, 1.0f);
}

f32 update_trial_number_effect() {
    pfx* e = apfx;
    if (!e) return 1.0f;
    pfx_instance* inst = &e->instance;
    // The render frames rotate: the newest one holds what was drawn, the one about to be drawn
    // gets a copy.
    for (u32 field : {PFXRF_POSITION, PFXRF_COLOR, PFXRF_SIZE}) {
        u8* to = pfx_get_field(inst, -2, field);
        u8* from = pfx_get_field(inst, -1, field);
        const s32 stride = pfx_get_struct_size(inst, field);
        if (!to || !from || to == from) continue;
        // Bytes to copy per particle: four for the packed colour, four for the single float of the
        // size, twelve for the three floats of the position.
        const u32 width = field == PFXRF_COLOR ? 4 : field == PFXRF_SIZE ? 4 : 12;
        for (s32 i = 0; i < inst->live_count; ++i)
            std::memcpy(to + i * stride, from + i * stride, width);
    }
    return 1.0f;
}

// Resets the map's state and runs function 0 of the group scripts, which fills the nodes and the
// world. A first visit loads one group, later visits two. Set up the number effect and the
// background's sub-objects before calling this, since the scripts' calls draw on both.
void load_journey_map() {
    journey_state& j = journey_data;
    // The old scripts were loaded into this pool, so it is released and the script records are
    // emptied together before a new pool is made.
    if (j.script_pool.size) destroy_cmo_pool(&j.script_pool);
    j.trial_script = {};
    j.map_script = {};
    j.next_map_script = {};
    if (!alloc_cmo_pool(&j.script_pool, CMO_POOL_QUEST_MAP))
        std::fprintf(stderr, "quest map: no room for the map scripts\n");
    init_cmdscript(&j.script_context);
    j.tilesets_loaded = 0;
    for (journey_map_node& n : journey_map_nodes) n = {};
    last_node_stored = -1;
    tile_z_offset = JOURNEY_TILE_Z_START;
    object_in_view = 1;
    // The group is chosen by the trial before the current one, so that the camera's starting node
    // and its target are both on the map. With current trial 7, g is 1 and the first trial 6; with
    // current trial 6, g is 0 and the first trial 1, which puts trial 6 at index 5, in the second
    // region.
    const s32 g = j.current_trial - 2 > 0 ? (j.current_trial - 2) / 5 : 0;
    j.map_first_trial = 5 * g + 1;
    load_ssf(journey_map_scripts_file_table.container);
    load_map_group(&j.map_script, g);
    if (!j.first_visit) load_map_group(&j.next_map_script, g + 1);
    run_map_function(&j.map_script, 0);
    if (!j.first_visit) run_map_function(&j.next_map_script, 0);
}

// Brings in the tile set of the next region and makes its model the source for later clones. Calls
// beyond JOURNEY_MAX_TILESETS are ignored, and a tile number outside the table is reported without
// using up a region.
void journey_load_tileset(s32 tile) {
    journey_state& j = journey_data;
    if (j.tilesets_loaded >= JOURNEY_MAX_TILESETS) return;
    if (tile < 0 || tile >= JOURNEY_MAP_TILES) {
        std::fprintf(stderr, "quest map: tile set %d is not one of the %d\n", int(tile),
                     int(JOURNEY_MAP_TILES));
        return;
    }
    const journey_tile_row& row = tile_id_map[tile];
    const s32 slot = kFirstTileSlot + j.tilesets_loaded;
    // Counted before the load on purpose: the count is also the number of the region being set up,
    // which region_holds_current_trial and the index limit in add_journey_trial_node rely on, even
    // if the model then fails to load.
    ++j.tilesets_loaded;
    // When the second region uses the same tile set as the first, nothing is loaded again and
    // current_tileset still points at the first region's model.
    if (slot == kFirstTileSlot + 1 && is_section_loading_or_loaded_language(kFirstTileSlot, row.file))
        return;
    unload_section(u32(slot));
    load_ssf(container_of(row.file));
    load_section_language(u32(slot), row.file);
    qxobj* o = load_model(row.art_id, OID_JOURNEY_TILE);
    if (!o) return;
    if (qxptr* n = get_qxptr_not_owns_qxhdr(&o->header)) insert_qxptr(n, &tileset_list);
    if (bgnd_obj)
        if (qxptr* n = get_qxptr_not_owns_qxhdr(&o->header)) insert_qxptr(n, &bgnd_obj->attached_list);
    o->light_mask = bgnd_obj ? bgnd_obj->light_mask : 1;
    qxitem_set(&current_tileset, &o->header);
    insert_fgnd_qxobj(o);
    obj_create_sobjs(o);
    // The tile's model is only a store of parts. What the player sees are the clones that
    // clone_map_subobject makes and unhides.
    hide_all_atomics(o);
}

namespace {

// Whether the region being initialised holds the current trial: the first region when the
// trial before it is not a multiple of five, else the second.
bool region_holds_current_trial() {
    s32 n = journey_data.current_trial - 1;
    if (n < 1) n = 1;
    return journey_data.tilesets_loaded == (n % 5 != 0 ? 1 : 2);
}

} // namespace

void journey_set_weather_effect(s32 weather) {
    // Each region's script may ask for weather, but only the region of the current trial gets it.
    // Call this after that region's journey_load_tileset, which raises the count being tested.
    if (!region_holds_current_trial()) return;
    if (weather < 0 || weather > 3) {
        std::fprintf(stderr, "quest map: weather %d is not one of the four\n", int(weather));
        return;
    }
    map_weather = weather;
    switch (weather) {
    case 1: start_journey_rain(); break;
    case 2: start_journey_snow(); break;
    case 3: start_journey_hail(); break;
    default: break;
    }
}

void journey_set_region_name(const char* name) {
    if (!region_holds_current_trial()) return;
    char* out = journey_data.region_name;
    // A null name becomes an empty one, and a long name is cut at JOURNEY_REGION_NAME_CHARS
    // characters plus the terminator.
    std::snprintf(out, JOURNEY_REGION_NAME_CHARS + 1, "%s", name ? name : "");
}

// Stores the trial's node and, if the trial is near enough to the current one, shows its marker
// and number. It needs the region's tile set loaded first, and it also decides whether the objects
// added after it appear.
void add_journey_trial_node(s32 trial, s32 marker, s32 flags, const RwV3d* marker_place,
                            const RwV3d* camera_place, const RwV3d* number_place,
                            const RwV3d* monk_stop, s32 walk_steps) {
    qxobj* tile = tile_model();
    if (!tile) return;
    const journey_state& j = journey_data;
    RwV3d place = *marker_place, camera = *camera_place, number = *number_place, stop = *monk_stop;
    place.z += tile_z_offset;
    camera.z += tile_z_offset;
    number.z += tile_z_offset;
    stop.z += tile_z_offset;
    const s32 index = trial - j.map_first_trial;
    // Four tiles would allow twenty indices: only the table's ten are nodes.
    if (index >= 0 && index < j.tilesets_loaded * 5 && index < JOURNEY_MAP_NODES) {
        journey_map_node& n = journey_map_nodes[index];
        n.trial = trial;
        n.marker = marker;
        n.marker_flags = flags;
        n.marker_place = place;
        n.camera_place = camera;
        // The script gives the place where the monk stops; his start lies walk_steps times
        // JOURNEY_MONK_STEP before it along z. With 2 steps he starts two step lengths back and
        // p_control_journey_monk plays four walk cycles.
        n.monk_start = {stop.x, stop.y + JOURNEY_MONK_LIFT, stop.z - JOURNEY_MONK_STEP * f32(walk_steps)};
        n.walk_steps = walk_steps;
        last_node_stored = index;
    } else if (index >= JOURNEY_MAP_NODES) {
        std::fprintf(stderr, "quest map: trial %d lies past the node table\n", int(trial));
    }
    // With 6 trials done and trial 7 current, trials 6 to 10 are shown. Outside that range the
    // marker, the number and the following objects are all left out.
    if (trial < j.trials_done || trial > j.current_trial + 3) {
        object_in_view = 0;
        return;
    }
    object_in_view = 1;
    if (!obj_find_sobj_by_id(tile, u32(marker)))
        std::fprintf(stderr, "quest map: the tile has no marker %d\n", int(marker));
    else
        clone_map_subobject(tile, marker, &place, flags);
    RwV3d at = number;
    // Digits come out lowest first while x grows: trial 12 puts the 2 at the number's place and
    // the 1 one spacing further. The test sits after the division so that trial 0 still gets its
    // single 0.
    for (s32 t = trial > 0 ? trial : 0;;) {
        add_number_particle(at, t % 10);
        t /= 10;
        if (!t) break;
        at.x += JOURNEY_DIGIT_SPACING;
    }
}

void add_journey_map_object(s32 sub_object, s32 flags, f32 x, f32 y, f32 z) {
    qxobj* tile = tile_model();
    if (!tile) return;
    const RwV3d place = {x, y, z + tile_z_offset};
    clone_map_subobject(tile, sub_object, &place, flags);
}

// Takes the part from the background's model instead of the tile's, so it works without a tile set
// but depends on init_journey_mode having created the background's sub-objects.
void add_journey_mini_map(s32 sub_object, s32 flags, f32 x, f32 y, f32 z) {
    if (!bgnd_obj) return;
    const RwV3d place = {x, y, z + tile_z_offset};
    clone_map_subobject(bgnd_obj, sub_object, &place, flags);
}

// Makes a visible copy of one part of the model at the given place. Returns 1 on success and also
// when the object is skipped as out of view, 0 when the part is missing or cannot be copied.
s32 clone_map_subobject(qxobj* obj, s32 sub_object, const RwV3d* place, s32 flags) {
    if (!object_in_view) return 1;
    qxsobj* s = obj ? obj_find_sobj_by_id(obj, u32(sub_object)) : nullptr;
    // A part without a sub-object yet gets one made on demand; the copy is then taken from that.
    if (!s && obj) s = obj_create_sobj_by_id(obj, u32(sub_object));
    if (!s) return 0;
    qxsobj* c = clone_sobj(s);
    if (!c) return 0;
    RwV3d at = *place;
    // Adds the height of the original part's own frame, so the y passed in counts from there
    // rather than from zero.
    if ((flags & MAP_CLONE_ON_GROUND) && s->frame) at.y += RwFrameGetLTM(s->frame)->pos.y;
    c->pos = at;
    c->ang = {0.0f, 0.0f, 0.0f};
    if (flags & MAP_CLONE_SORT_FIRST) {
        c->sort_bias = -1000.0f;
        c->render_flags |= 0x80;
    }
    if (flags & MAP_CLONE_TURN_180) c->ang.y += kPi;
    // The two turns add up: with both flags set the copy is turned by 225 degrees.
    if (flags & MAP_CLONE_TURN_45) c->ang.y += kPi / 4.0f;
    c->motion_flags |= QXOBJ_POS_DIRTY | QXOBJ_ANG_DIRTY;
    // The new place and angle are applied before the copy is unhidden, so it does not appear at
    // the original's position.
    update_qxsobj(c);
    if (flags & MAP_CLONE_SCROLL) sobj_start_uv_scroll(obj, c, 0.0003f, 0.0007f, 0.0f, 0.0f);
    unhide_sobj(c);
    return 1;
}

void journey_add_tile_z_offset(f32 dz) {
    tile_z_offset += dz;
}

// Cycles through the nine tunes: trial 1 gives 1190, trial 9 gives 1198 and trial 10 starts again
// at 1190. The remainder is negative for trial 0, and the correction turns -1 into 8.
s32 journey_get_background_tune() {
    s32 n = (journey_data.current_trial - 1) % 9;
    if (n < 0) n += 9;
    return journey_generic_background_tunes[n];
}

// Builds the map's world before p_journey_mode_map shows it. The order matters: the background's
// parts and the number effect come first because load_journey_map runs scripts that use them, and
// the monk comes after because his start is read from the nodes those scripts store.
void init_journey_mode() {
    journey_state& j = journey_data;
    map_weather = 0;
    tileset_list = {};
    qxitem_clear(&current_tileset);
    if (bgnd_obj) {
        // Creates the background's parts and hides them, so that the scripts can copy single ones
        // through add_journey_mini_map.
        obj_create_sobjs(bgnd_obj);
        hide_all_atomics(bgnd_obj);
    }
    trial_number_effect = nullptr;
    qxitem_clear(&trial_number_item);
    pfx* e = nullptr;
    if (qxproc* p = pfx_create_raw_userdata(0, 0, JOURNEY_NUMBER_PARTICLES,
                                            PFXRM_POSITION | PFXRM_COLOR | PFXRM_SIZE |
                                                PFXRM_TEXTURE_CELLS,
                                            PFXPM_AGE, init_trial_number_effect,
                                            PID_JOURNEY_NUMBERS, update_trial_number_effect, &e);
        p && e) {
        trial_number_effect = e;
        qxitem_set(&trial_number_item, &e->header);
    }
    load_journey_map();

    qxitem_clear(&monk_item);
    const journey_map_node* here = journey_map_node_of(j.current_trial);
    if (qxobj* m = load_model(art_id(JOURNEY_SECTION, 2), OID_JOURNEY_MONK)) {
        m->scale = {30.0f, 30.0f, 30.0f};
        m->motion_flags |= QXOBJ_SCALE;
        m->light_mask = 0x1;
        // At his start before his process first runs, which remembers where he stands.
        if (here) m->pos = here->monk_start;
        // The animations are loaded before the monk's process is set up, because set_anim_script
        // below takes entry 2, the walk, from bgnd_animations.
        load_ssf(ssf_dir_journeymapanims);
        load_bgnd_animations(&sec_journey_map_anims);
        qxpdata_anim* a = nullptr;
        if (build_bones_tbl(m, kMonkBones) && create_qxproc_anim(PID_ANIM, p_control_journey_monk, &a) && a) {
            qxitem_set(&a->obj, &m->header);
            // Root weight 0, object weight 1: the animation's travel moves the monk himself, which
            // the walk to his stop depends on.
            set_root_and_obj_movement_weights(a, 0.0f, 1.0f);
            set_anim_script(a, static_cast<const qxa_hdr*>(bgnd_animations[2]), 32);
            a->cur.rate = 0.75f;
        }
        qxitem_set(&monk_item, &m->header);
    }
    load_window_frame();
    journey_load_trial_script_file();
    if (qxobj* m = monk()) {
        // Placed at his start again, with position and angle marked dirty, before he joins the
        // foreground objects.
        if (here) m->pos = here->monk_start;
        m->ang = {0.0f, 0.0f, 0.0f};
        m->motion_flags |= QXOBJ_POS_DIRTY | QXOBJ_ANG_DIRTY;
        insert_fgnd_qxobj(m);
    }
    for (u32* s : {&p1_state, &p2_state}) {
        // State 4 is what journey_set_opponent gives a passive opponent; it is taken back here so
        // that it does not outlast that trial.
        if (*s == 4) *s = 0;
        if (*s == 2) *s = 3;
    }
}

// Ends the map's processes before anything else, since they work on the models whose section and
// handles go next. Clearing the nodes and last_node_stored keeps a later lookup from finding
// places of a map that is gone.
void journey_map_cleanup() {
    for (u32 pid : {PID_JOURNEY_NUMBERS, PID_JOURNEY_SCENE, PID_JOURNEY_THUNDER, PID_JOURNEY_SUBTITLES})
        destroy_qxprocs_pid(pid);
    if (journey_data.first_visit || qxitem_get(&intro_item)) unload_section(u32(kIntroSlot));
    discard_list(&tileset_list);
    tileset_list = {};
    for (qxitem* i : {&current_tileset, &monk_item, &intro_item, &trial_number_item, &journey_logo,
                      &subtitle_proc_item})
        qxitem_clear(i);
    for (qxitem& i : map_text_item) qxitem_clear(&i);
    trial_number_effect = nullptr;
    for (journey_map_node& n : journey_map_nodes) n = {};
    last_node_stored = -1;
}

// ---- the scene's processes ----

// A no-stack routine: one reversal per run.
f32 p_journey_rock_the_boat() {
    qxobj* intro = intro_model();
    qxsobj* boat = intro ? obj_find_sobj_by_id(intro, 20) : nullptr;
    if (boat) {
        // The first run finds no spin and starts at 0.002; from then on the sign flips every 120
        // ticks, so the boat tips back and forth.
        boat->spin.z = boat->spin.z > 0.0f ? -0.002f : 0.002f;
        boat->motion_flags |= QXOBJ_SPIN;
    }
    return 120.0f;
}

// Starts one lightning process for each of the sky's parts 1 to 8 and ends. show_journey_intro
// must have set bgnd_sky_obj by then, since its value is copied into each process's data.
f32 p_create_lightning() {
    if (journey_data.first_visit) qxproc_sleep(180.0f);
    for (u32 part = 1; part <= 8; ++part) {
        qxhdr* data = nullptr;
        create_qxproc_generic_tinystack(PID_JOURNEY_SCENE, 14, p_ye_lightning_proc,
                                        sizeof(ye_lightning_data), &data);
        if (auto* d = reinterpret_cast<ye_lightning_data*>(data)) {
            d->sky = bgnd_sky_obj;
            d->part_id = part;
        }
    }
    return -1.0f;
}

// Alternates two thunder sounds with a random wait before each. The loop has no end of its own;
// journey_map_cleanup destroys the process by its id.
f32 p_journey_thunder() {
    for (;;) {
        qxproc_sleep(f32(180 + randu0(181)));
        snd_req(1384);
        qxproc_sleep(f32(180 + randu0(181)));
        snd_req(1385);
        qxproc_sleep(1.0f);
    }
}

// The active script is a global shared by all processes. Setting it on each wake and clearing it
// on each sleep lets the subtitle script wait without its context being active while others run.
void prewake_journey_subtitle(qxproc*) {
    active_cmdscript = &global_script_interpreter;
}

namespace {
void postsleep_journey_subtitle(qxproc*) {
    active_cmdscript = nullptr;
}
} // namespace

f32 p_journey_intro_subtitle() {
    load_font(10);
    init_cmdscript(&global_script_interpreter);
    // Function 1 of the map script holds the subtitles; function 0 has already built the region.
    // It runs in global_script_interpreter, apart from the quest's own context.
    cmdscript_execute(&journey_data.map_script, 1);
    return -1.0f;
}

// ---- the monk ----

f32 p_control_journey_monk() {
    // The set-up finishes (animation, place) before the first step.
    qxproc_sleep(1.0f);
    qxpdata_anim* a = anim_pdata;
    qxobj* m = anim_obj;
    if (!a || !m) return -1.0f;
    const journey_map_node* n = journey_map_node_of(journey_data.current_trial);
    const auto* walk = static_cast<const qxa_hdr*>(bgnd_animations[2]);
    const auto* idle_a = static_cast<const qxa_hdr*>(bgnd_animations[0]);
    const auto* idle_b = static_cast<const qxa_hdr*>(bgnd_animations[1]);
    // This routine drives the monk's player: one animation step a tick.
    auto tick = [] {
        p_animate();
        qxproc_sleep(1.0f);
    };
    // Plays the current animation for that many cycles, the last to 20 frames before its end
    // (where the walk's pace has come to rest): the walk's own motion carries him to his stop.
    auto play_cycles = [&](s32 cycles) {
        // The animation is remembered at the start, and play stops as soon as another one is set
        // on the player, so the cycles of one are never counted against another.
        const qxa_hdr* anim = a->cur.anim;
        if (!anim || cycles <= 0) return;
        const f32 last_stop = f32(qxa_frame_count(anim)) - 20.0f;
        for (s32 c = 0; c < cycles && a->cur.anim == anim; ++c) {
            const bool last = c + 1 == cycles;
            for (f32 before = a->cur.frame;;) {
                tick();
                if (a->cur.anim != anim) return;
                const f32 now = a->cur.frame;
                if (last && now >= last_stop) return;
                // A frame number lower than the one before means the animation has looped, which
                // completes one cycle.
                if (!last && now < before) break; // wrapped
                before = now;
            }
        }
    };
    if (n && walk) {
        // With a trial result of 2 he does not walk: he is put straight at the stop, which is his
        // start plus the distance that add_journey_trial_node took off.
        if (journey_data.trial_result == 2) {
            m->pos = n->monk_start;
            m->pos.z += JOURNEY_MONK_STEP * f32(n->walk_steps);
            m->motion_flags |= QXOBJ_POS_DIRTY;
            if (idle_a) set_anim_script(a, idle_a, 32);
        } else {
            // Two walk cycles cover one JOURNEY_MONK_STEP, so 3 steps take 6 cycles.
            play_cycles(2 * n->walk_steps);
        }
    }
    // The resting place that each round of idling is measured against.
    monk_pos_1 = m->pos;
    for (;;) {
        tick_1 = game_tick_ctr;
        if (idle_a) {
            transition_to_anim_script(a, idle_a, 0, 0.05f);
            a->cur.rate = 0.75f;
            play_cycles(10);
        }
        if (idle_b) {
            transition_to_anim_script(a, idle_b, 3, 0.05f);
            a->cur.rate = 0.75f;
            play_cycles(1);
        }
        // With no idle animation nothing above would sleep, and the endless loop would never give
        // up control.
        if (!idle_a && !idle_b) tick();
        tick_2 = game_tick_ctr;
        monk_pos_2 = m->pos;
        // Falls back to 1 when the counter has not advanced, which avoids a division by zero.
        const f32 ticks = tick_2 > tick_1 ? f32(tick_2 - tick_1) : 1.0f;
        // Corrects drift: the distance back to the resting place is spread over as many ticks as
        // the last round took. If he slid 6 units in 600 ticks, he gets -0.01 a tick and is back
        // after a round of the same length.
        m->vel = {(monk_pos_1.x - m->pos.x) / ticks, (monk_pos_1.y - m->pos.y) / ticks,
                  (monk_pos_1.z - m->pos.z) / ticks};
        m->motion_flags |= QXOBJ_VELOCITY;
    }
}

// ---- the screen ----

void initialize_camera_position(qxobj* intro) {
    journey_state& j = journey_data;
    RwV3d at;
    RwV3d angle;
    // The screen's camera, made for the quest world when the switch left none.
    init_camera();
    if (j.first_visit && intro) {
        qxsobj* start = obj_find_sobj_by_id(intro, 1);
        if (!start) start = obj_create_sobj_by_id(intro, 1);
        at = start && start->frame ? RwFrameGetLTM(start->frame)->pos : intro->pos;
        at.y = 80.0f;
        angle = {0.2f, 0.0f, 0.0f};
    } else {
        at = camera_view_of(node_or_last(j.trial_result == 2 ? j.current_trial : j.trials_done));
        angle = {0.15f, 0.0f, 0.0f};
    }
    set_camera_position(&at);
    set_camera_angle(&angle);
    // Destination and position are the same at first, so the camera process holds still through
    // the wait and the fade.
    set_camera_destination(&at);
    set_camera_target_angle(&angle);
    camera_flying = camera_proc != nullptr;
    if (camera_proc) xfer_proc(camera_proc, p_journey_map_camera_proc);
    turn_camera_on();
    qxproc_sleep(4.0f);
    fade_from_black(8);
    // Without any node there is nowhere to fly to: the map goes straight on.
    const journey_map_node* target = node_or_last(j.current_trial);
    if (!target && !(j.first_visit && intro)) camera_flying = false;
    const RwV3d next = camera_view_of(target);
    const RwV3d next_angle = {0.15f, 0.0f, 0.0f};
    set_camera_destination(&next);
    set_camera_target_angle(&next_angle);
    // The first visit swaps in the intro's flight program only after the final destination has
    // been set.
    if (j.first_visit && intro && camera_proc) xfer_proc(camera_proc, p_journey_map_intro);
}

// Sets up the models and sounds of the map screen and starts the camera. On a first visit it also
// plays the introduction and returns only when the flight has ended or been skipped. It sleeps on
// the way, so it needs a process.
void show_journey_intro() {
    journey_state& j = journey_data;
    camera_flying = false;
    qxitem_clear(&intro_item);
    qxobj* intro = nullptr;
    if (j.first_visit) {
        unload_section(u32(kIntroSlot));
        load_ssf(ssf_dir_journeyintro);
        load_section(u32(kIntroSlot), &sec_journeyintro);
        intro = load_model(art_id(JOURNEY_INTRO_SECTION, 0), OID_JOURNEY_INTRO);
        if (intro) {
            insert_fgnd_qxobj(intro);
            intro->light_mask = 0x1;
            qxitem_set(&intro_item, &intro->header);
            obj_create_sobjs(intro);
            if (qxsobj* s = obj_find_sobj_by_id(intro, 14)) {
                s->render_flags |= 0x80;
                s->sort_bias = 20000.0f;
            }
            create_qxproc_generic_nostack(PID_JOURNEY_SCENE, PRIORITY_FIGHT_SCREEN,
                                          p_journey_rock_the_boat, sizeof(qxpdata_generic), nullptr);
            if (obj_find_sobj_by_id(intro, 15)) start_sobj_uv_scroll(intro, 15, 0.0003f, -0.004f, 0.0f, 0.0f);
            if (obj_find_sobj_by_id(intro, 16)) start_sobj_uv_scroll(intro, 16, 0.0f, 0.005f, 0.0f, 0.0f);
        }
    }
    bgnd_sky_clip_distance = 20000.0f;
    if (qxobj* sky = load_model_transl(art_id(JOURNEY_SECTION, 0), OID_JOURNEY_INTRO)) {
        // Set before the lightning starts, because p_create_lightning hands this object to its
        // processes.
        bgnd_sky_obj = sky;
        insert_fgnd_qxobj(sky);
        sky->pos = j.first_visit ? RwV3d{0.0f, 200.0f, 0.0f} : RwV3d{0.0f, 1116.0f, 11834.0f};
        sky->motion_flags |= QXOBJ_POS_DIRTY;
        obj_create_sobjs(sky);
        RwRGBA clear = {255, 255, 255, 0};
        // The sky's parts 1 to 8, the ones the lightning processes get, start with alpha 0 so that
        // no bolt shows before its process acts.
        for (u32 part = 1; part <= 8; ++part)
            if (qxsobj* s = obj_find_sobj_by_id(sky, part); s && s->atomic)
                set_atomic_material_color(s->atomic, &clear);
        create_qxproc_generic_bigstack(PID_JOURNEY_SCENE, PRIORITY_FIGHT_SCREEN, p_create_lightning,
                                       sizeof(qxpdata_generic), nullptr);
        if (obj_find_sobj_by_id(sky, 9)) start_sobj_uv_scroll(sky, 9, 0.0001f, 0.0007f, 0.0f, 0.0f);
    }
    f_load_finished = 1;
    set_game_state(9);
    initialize_camera_position(intro);
    controller_removed_check();
    start_tunes();
    // Rain plays 1386 and hail 1388; snow and clear weather share 1387. The weather was chosen by
    // the region's script during load_journey_map.
    snd_req(map_weather == 1 ? 1386 : map_weather == 3 ? 1388 : 1387);
    create_qxproc_generic_tinystack(PID_JOURNEY_THUNDER, PRIORITY_FIGHT_SCREEN, p_journey_thunder,
                                  sizeof(qxpdata_generic), nullptr);
    unload_section(u32(kLoadPictureSlot));
    if (!j.first_visit) return;
    qxitem_clear(&subtitle_proc_item);
    // Language index 0 gets no subtitles.
    if (get_language_index() != 0)
        if (qxproc* p = create_qxproc_generic_bigstack(PID_JOURNEY_SUBTITLES, PRIORITY_FIGHT_SCREEN,
                                                       p_journey_intro_subtitle,
                                                       sizeof(qxpdata_generic), nullptr)) {
            p->prewake = prewake_journey_subtitle;
            p->postsleep = postsleep_journey_subtitle;
            qxitem_set(&subtitle_proc_item, &p->header);
        }
    wait_for_camera(true);
    // Subtitles may still be running when the flight ends or is skipped, so the process is stopped
    // first and its texts are removed after it.
    destroy_qxprocs_pid(PID_JOURNEY_SUBTITLES);
    destroy_screen_objs_oid(OID_JOURNEY_SUBTITLES);
}

// Writes the coming fight's opponent into the side the quest player is not on. Without a named
// opponent he meets his own fighter. The trial result is reset here, after the camera and the monk
// have made use of it.
void journey_set_opponent() {
    journey_state& j = journey_data;
    j.trial_result = 0;
    const bool quest_left = j.quest_side == 0;
    s32& opponent = quest_left ? p2_char : p1_char;
    u32& state = quest_left ? p2_state : p1_state;
    u32& flags = quest_left ? p2_select_flags : p1_select_flags;
    const u32 quest_flags = quest_left ? p1_select_flags : p2_select_flags;
    opponent = j.fight_opponent == JOURNEY_NO_FIGHTER ? j.quest_fighter : j.fight_opponent;
    state = j.opponent_level == JOURNEY_PASSIVE_LEVEL ? 4 : 0;
    if (opponent == j.quest_fighter)
        flags = (flags & ~0x80u) | (~quest_flags & 0x80u);
    else if (opponent == 3 && j.quest_fighter == 20)
        flags |= 0x80u;
    else
        flags &= ~0x80u;
}

namespace {

// A text that could not be made stores null, so the slot never keeps an old handle.
void set_text_item(s32 i, string_obj* s) {
    qxitem_set(&map_text_item[i], s ? &s->header : nullptr);
}


} // namespace

// Runs the whole map screen: the introduction, the texts, the briefing, then the choice of
// opponent and the jump to the fight. init_journey_mode must have run before it, since the nodes,
// the region name and the trial script come from there.
f32 p_journey_mode_map() {
    journey_state& j = journey_data;
    load_journey_fonts(1);
    show_journey_intro();

    const plyr_profile* p = j.quest_profile;
    set_text_item(0, string_left_xy(OID_JOURNEY_TEXTS, 3, p ? p->name : "", 64, 39));
    const bool training = p && p->quest_training < 8;
    // Training is counted until it reaches 8, after that the trials of the chosen fighter. The
    // text shows the next one: 3 training steps done gives 4 of 8, 6 trials done gives 7 of 10,
    // and no profile gives 1 of 8. A fighter outside 0 to 23 counts as none done.
    const s32 done = !p ? 0 : training ? p->quest_training : j.quest_fighter >= 0 && j.quest_fighter < 24 ? p->quest_trials[j.quest_fighter] : 0;
    journey_format_progress(completed_string, sizeof completed_string, oxu_get_string(0), done + 1,
                            training || !p ? 8 : 10);
    set_text_item(1, string_left_xy(OID_JOURNEY_TEXTS + 1, 8, completed_string, 64, 417));
    set_text_item(4, string_right_xy(OID_JOURNEY_TEXTS + 4, 8, j.region_name, 584, 417));
    if (screen_obj* logo = load_2d_pfxobj_xy(kLogoSlot, kOidLogo, art_id(JOURNEY_SECTION, 10), 0, 485, 9))
        qxitem_set(&journey_logo, &logo->header);

    // Cleared before the briefing so that an answer from an earlier window cannot end the loop
    // below at once.
    j.window_answer = 0;
    turn_controllers_on();
    // The briefing asks by text window; one that returns without an answer and leaves no window
    // up is asked again, and a trial with no script goes straight on.
    wait_for_camera(false);
    for (s32 asked = 0; j.trial_script.function_count > 0 && asked < kMaxBriefings; ++asked) {
        // The window's call returns once it has closed, so no window is up when it ends.
        journey_run_setup_script(0);
        if (j.window_answer == 1) break;
        qxproc_sleep(1.0f);
    }
    j.window_answer = 0;

    journey_set_opponent();
    fade_to_black(8);
    // Made only after the fade, so the change of flow happens behind a black screen.
    gamelogic_jump(6, p_gamelogic);
    return -1.0f;
}
