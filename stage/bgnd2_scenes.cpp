// The scenes of the quest (map and trial stage), of the hall behind the mode select and of the
// two mini-games, whose crowds of onlookers keep playing one of three idles each.
#include "stage/bgnd2.h"

#include "assets/qx_fileinfo.h"
#include "assets/section.h"
#include "frontend/journey_mode.h"
#include "frontend/modeselect_hall.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_sobj.h"
#include "pfx/fx.h"
#include "platform/kit3d/RpGeometry.h"
#include "render/ani_texture.h"
#include "render/display.h"
#include "render/uvscrollgcn.h"
#include "rig/anim_proc.h"
#include "rig/morph.h"
#include "stage/bgnd.h"

extern const qx_file_info sec_hagvorn_anims, sec_lirvask_anims, sec_hol_anims;

namespace {

// Packs an art reference into one word, the section in the upper 16 bits and the entry in the
// lower, so art(0x2BD, 4) is 0x2BD0004. An entry above 0xFFFF would spill into the section bits.
constexpr u32 art(u32 section, u32 entry) {
    return section << 16 | entry;
}
constexpr u32 kFire = art(0x1, 0);
constexpr u32 kPotFire = art(0x24F, 0);

} // namespace

// The middle column is the extra model and the outer two are textures, where a zero keeps the
// part's texture as loaded. start_journey_generic compares the model with entries 6 and 7 to
// choose scrolling parts or pale fog, so changing a row's model also changes its effects.
const journey_setup_row journey_generic_setup[NUM_JOURNEY_SETUPS] = {
    {0, art(0x2BD, 4), 0},
    {art(0x2BD, 11), art(0x2BD, 6), art(0x2BD, 22)},
    {art(0x2BD, 12), art(0x2BD, 5), art(0x2BD, 23)},
    {art(0x2BD, 13), art(0x2BD, 6), 0},
    {art(0x2BD, 14), art(0x2BD, 6), art(0x2BD, 22)},
    {art(0x2BD, 15), art(0x2BD, 6), art(0x2BD, 23)},
    {art(0x2BD, 16), art(0x2BD, 4), 0},
    {art(0x2BD, 17), art(0x2BD, 6), art(0x2BD, 21)},
    {art(0x2BD, 18), art(0x2BD, 4), 0},
    {art(0x2BD, 19), art(0x2BD, 7), art(0x2BD, 23)},
    {art(0x2BD, 20), art(0x2BD, 7), art(0x2BD, 23)},
};

// A row's position, not its part number, decides the frame its fire starts on, and the frame count
// is divided by the number of rows. Adding or moving a row therefore shifts the starting frames of
// others.
const hol_fire_row hol_bgnd_data[NUM_HOL_FIRES] = {
    {1, kFire, "hol_fireph"},  {2, kFire, "hol_fireph"},  {3, kFire, "hol_fireph"},
    {4, kFire, "hol_fireph"},  {5, kFire, "hol_fireph"},  {6, kFire, "hol_fireph"},
    {7, kFire, "hol_fireph"},  {8, kFire, "hol_fireph"},  {9, kFire, "hol_fireph"},
    {10, kFire, "hol_fireph"}, {13, kFire, "hol_fireph"}, {14, kFire, "hol_fireph"},
    {15, kFire, "hol_fireph"}, {16, kFire, "hol_fireph"}, {17, kFire, "hol_fireph"},
    {18, kFire, "hol_fireph"}, {19, kFire, "hol_fireph"}, {20, kFire, "hol_fireph"},
    {21, kFire, "hol_fireph"}, {22, kPotFire, "hol_potfire"}, {27, kPotFire, "hol_potfire"},
    {28, kFire, "hol_fireph"}, {29, kFire, "hol_fireph"}, {30, kFire, "hol_fireph"},
    {31, kFire, "hol_fireph"}, {57, kFire, "hol_fireph"}, {59, kFire, "hol_fireph"},
};
qxobj* hol_left_bgnd_obj = nullptr;

// Each row is x, y, z and a yaw in radians. run_crowd stops at twelve players, which is exactly
// the length of this table.
const onlooker_place lvk_people_info[12] = {
    {-3.47f, 0, -6.93f, 0.393f}, {-4.7f, 0, -5.9f, 0.517f},  {-7.05f, 0, -2.94f, 1.987f},
    {-7.39f, 0, 1.68f, 1.834f},  {-6.43f, 0, 2.98f, 2.035f}, {-3.33f, 0, 6.43f, 2.621f},
    {1.72f, 0, 6.43f, 3.405f},   {6.0f, 0, 3.41f, 4.105f},   {7.29f, 0, 2.31f, 4.195f},
    {7.4f, 0, -0.1f, 4.772f},    {5.52f, 0, -5.13f, 5.343f}, {2.72f, 0, -7.24f, 5.703f},
};
const onlooker_place hgv_peasent_data_table[6] = {
    {-1.77f, -0.99f, 5.63f, kQxPi}, {2.39f, -0.99f, 5.5f, kQxPi},  {4.73f, -0.99f, 5.8f, kQxPi},
    {1.5f, -0.99f, 7.36f, kQxPi},   {-1.59f, -0.99f, 7.7f, kQxPi}, {-3.7f, -0.99f, 5.69f, kQxPi},
};
// Start frames repeat as 0, 8, 4, 12, so neighbouring torches differ. All of them play at the same
// rate, so this offset is the one thing that keeps them out of step.
const lvk_torch_row lvk_torch_info[11] = {
    {1, 0, "lvk_fire_ph_A"},  {2, 8, "lvk_fire_ph_B"}, {3, 4, "lvk_fire_ph_C"},
    {4, 12, "lvk_fire_ph_A"}, {5, 0, "lvk_fire_ph_B"}, {6, 8, "lvk_fire_ph_C"},
    {7, 4, "lvk_fire_ph_A"},  {8, 12, "lvk_fire_ph_B"}, {9, 0, "lvk_fire_ph_C"},
    {10, 8, "lvk_fire_ph_A"}, {11, 4, "lvk_fire_ph_B"},
};
const u32 hgv_crowd_tag_list[5] = {6, 7, 8, 9, 10};
// Filled by the scene's start function before its crowd is placed, then read again by the control
// process whenever it chooses a new idle.
const qxa_hdr* lvk_people_anims[3] = {};
const qxa_hdr* hgv_peasent_anims[3] = {};

namespace {

// The shell game's water ripples between its two surfaces, back and forth.
const morph_key lvk_water_keys[] = {{0, 0, 1, 0.0f}, {45, 0, 1, 0.6f}, {90, 0, 1, 1.0f}};
// The count is the number of steps between keys, one less than the number of keys: three keys make
// two steps.
const morph_script lvk_water_script = {2, lvk_water_keys};

// Callback for RpGeometryForAllMaterials, which stops early if the callback returns null. The new
// texture travels in the user pointer.
RpMaterial* retexture(RpMaterial* material, void* texture) {
    return material_set_texture(material, texture);
}

// Gives every material of the part's geometry the same texture. A zero reference, a part without
// an atomic or geometry, or a texture that fails to load leaves the part as it was.
void retexture_part(u32 part_id, u32 texture_art) {
    if (!texture_art) return;
    qxsobj* s = bgnd_part(part_id);
    RpGeometry* g = s && s->atomic ? RpAtomicGetGeometry(s->atomic) : nullptr;
    if (!g) return;
    if (RwTexture* t = load_tga(static_cast<s32>(BGND_SECTION_SLOT), texture_art))
        RpGeometryForAllMaterials(g, retexture, t);
}

// Returns null when the process start hands back no data. The scene still places its onlookers
// then, but nobody records them for new idles.
qxpdata_crowd* start_crowd(const bgnd_proc_kind& kind, qxproc_code code) {
    qxhdr* data = nullptr;
    start_bgnd_proc(kind, code, sizeof(qxpdata_crowd), &data);
    return reinterpret_cast<qxpdata_crowd*>(data);
}

// Step 5 of the strength test, also the shell game's crowd.
void place_crowd(qxpdata_crowd* crowd, const onlooker_place* places, s32 n, u32 model, u32 oid,
                 const qxa_hdr* const* anims) {
    for (s32 i = 0; i < n; ++i) {
        const onlooker_place& p = places[i];
        // The first idle is drawn at random from three, so the animation table must be filled
        // before the crowd is placed.
        qxpdata_anim* player =
            start_onlooker(model, oid, {p.x, p.y, p.z}, p.yaw, anims[randu0(3)]);
        // Slot i belongs to place i. An onlooker that could not be started leaves its slot unset
        // and does not move the later ones up.
        if (crowd && player) qxitem_set(&crowd->players[i], &player->header);
    }
    // Counts places, not successful starts, so that run_crowd also reaches the players behind an
    // empty slot.
    if (crowd) crowd->count = n;
}

f32 run_crowd(const qxa_hdr* const* anims) {
    auto* crowd = reinterpret_cast<qxpdata_crowd*>(apdata);
    if (!crowd) return -1.0f;
    // The second bound holds the loop to twelve players even if the count were larger.
    for (s32 i = 0; i < crowd->count && i < 12; ++i)
        onlooker_next_idle(reinterpret_cast<qxpdata_anim*>(qxitem_get(&crowd->players[i])),
                           anims, 3);
    return 1.0f;
}

// Yields a value from 0 up to, but not including, 1: a draw of 16384 gives 0.5 and the highest,
// 32767, gives about 0.99997.
f32 random_fraction() {
    return static_cast<f32>(randu0(0x8000)) / 32768.0f;
}

} // namespace

// A process function takes no arguments, so each mini-game has its own entry point that binds
// run_crowd to its animation table.
f32 p_lvk_people_control() {
    return run_crowd(lvk_people_anims);
}

f32 p_hgv_peasent_control() {
    return run_crowd(hgv_peasent_anims);
}

// The background is the fog colour in bytes: 0.14, 0.16 and 0.22 times 255 round to 36, 41 and 56.
// Change both together, or distant fogged scenery will stand out against the background.
void start_journey_map(const bgnd_data*) {
    fog_color_real[0] = 0.14f;
    fog_color_real[1] = 0.16f;
    fog_color_real[2] = 0.22f;
    turn_fog_on();
    set_background_color(36, 41, 56, 255);
    // The opening fly-over sees the whole map.
    if (journey_data.first_visit) set_bgnd_far_clip(6419.0f);
}

void start_journey_generic(const bgnd_data*) {
    // An index outside the table is taken as the plain stage.
    const s32 variant = journey_data.fight_arena_variant;
    const s32 index = variant >= 0 && variant < NUM_JOURNEY_SETUPS ? variant : 0;
    const journey_setup_row& row = journey_generic_setup[index];
    if (row.extra_model) {
        if (qxobj* o = load_model(row.extra_model, 0x9018)) {
            insert_fgnd_qxobj(o);
            o->light_mask = 1;
            obj_create_sobjs(o);
            // push_walls_back is applied to the entries of the object's part list, so the parts
            // have to be created first.
            apply_to_qxlist(push_walls_back, &o->sobj_list);
            if (row.extra_model == art(0x2BD, 6))
                for (u32 part = 5; part <= 8; ++part)
                    start_sobj_uv_scroll(o, part, 0.0f, 0.01f, 0.0f, 0.0f);
            // The pale fog again matches its background, as 0.84 times 255 is about 214. These
            // settings apply only if the model actually loaded.
            if (row.extra_model == art(0x2BD, 7)) {
                fog_color_real[0] = fog_color_real[1] = fog_color_real[2] = 0.84f;
                set_background_color(214, 214, 214, 255);
                fog_distance = 14.0f;
                turn_fog_on();
                set_bgnd_far_clip(450.0f);
            }
        }
    }
    // These are parts of the main scenery, not of the extra model, so they are retextured even
    // when that model is absent or failed to load.
    retexture_part(1, row.floor_texture);
    retexture_part(2, row.wall_texture);
}

void start_hol(const bgnd_data*) {
    fog_color_real[0] = 0.21f;
    fog_color_real[1] = 0.16f;
    fog_color_real[2] = 0.13f;
    fog_distance = -2.0f;
    turn_fog_on();
    if (bgnd_obj) bgnd_obj->light_mask |= 0x100;
    hol_left_bgnd_obj = load_model(art(0x128, 1), 0);
    if (hol_left_bgnd_obj) {
        insert_fgnd_qxobj(hol_left_bgnd_obj);
        hol_left_bgnd_obj->light_mask = 1;
    }
    for (s32 i = 0; i < NUM_HOL_FIRES; ++i) {
        const hol_fire_row& row = hol_bgnd_data[i];
        const u32 part = row.part_id;
        // Parts 9, 10 and 57 to 59 are looked up in the left model. If it did not load, the lookup
        // falls back to the main scenery, and the flame is then treated like any other main part.
        const bool left_part = part == 9 || part == 10 || (part >= 57 && part <= 59);
        const bool from_left = left_part && hol_left_bgnd_obj;
        qxsobj* s = from_left ? obj_create_sobj_by_id(hol_left_bgnd_obj, part) : bgnd_part(part);
        if (!s) continue;
        // 0x16 and 0x1B are parts 22 and 27, the two rows that use the pot fire.
        if (part == 0x1B || part == 0x16) s->sort_bias = -1.0f;
        if (from_left)
            s->render_flags &= static_cast<u8>(~QXSOBJ_BILLBOARD);
        else
            s->render_flags |= QXSOBJ_BILLBOARD;
        if (part == 3 || part == 4) s->sort_bias = 50.0f;
        // The fires on the hall's far walls lie flat: this rule comes last and wins.
        if (!from_left && ((part >= 15 && part <= 21) || (part >= 28 && part <= 31))) {
            s->render_flags |= QXSOBJ_NO_ZWRITE;
            s->render_flags &= static_cast<u8>(~QXSOBJ_BILLBOARD);
        }
        if (ani_texture_control* c = replace_sobj_texture_with_wiff(s, row.art, row.texture)) {
            // The division comes first and drops the remainder: 60 frames over 27 rows give steps
            // of 2, so row 26 starts at frame 52, still in range. With fewer than 27 frames the
            // step is 0 and all fires start on frame 0.
            set_ani_texture_frame(c, get_ani_texture_numframes(c) / NUM_HOL_FIRES * i);
            // Rates fall between 0.15 and just under 0.30, so fires that start on the same frame
            // still drift apart.
            set_ani_texture_framerate(c, 0.15f + 0.15f * random_fraction());
        }
    }
    start_modeselect_small_fire_smoke();
    start_modeselect_small_fire_embers();
    if (bgnd_obj) {
        set_part_render_flags(0x20, QXSOBJ_NO_ZWRITE, 0);
        if (bgnd_part(0x18)) {
            start_sobj_uv_scroll(bgnd_obj, 0x18, 0.0f, 0.0015f, 0.0f, 0.0f);
            set_part_sort_bias(0x18, 50.0f);
            set_part_render_flags(0x18, QXSOBJ_NO_ZWRITE, 0);
        }
    }
    qxhdr* light = nullptr;
    start_bgnd_proc(PROC_MODESELECT_POINT_LIGHT, modeselect_point_light_effect,
                    sizeof(qxpdata_generic), &light);
    load_bgnd_animations(&sec_hol_anims);
}

void start_hagvorn(const bgnd_data*) {
    // The same colour as the fog below: 0.34, 0.35 and 0.5 times 255 round to 87, 89 and 128.
    set_background_color(87, 89, 128, 255);
    set_bgnd_fog(0.34f, 0.35f, 0.5f, 1.0f, 1.0f, 0.2f, 1);
    bgnd_sky_clip_distance = 250.0f;
    bgnd_sky_obj = load_model(art(0x108, 3), 0x303C);
    if (bgnd_sky_obj) start_sobj_uv_scroll(bgnd_sky_obj, 1, 0.001f, 0.0f, 0.0f, 0.0f);
    if (bgnd_obj) bgnd_obj->light_mask = 0;
    part_wiff(4, kFire, "HGV_Fire");
    part_wiff(5, kFire, "HGV_Fire");
    // The order matters from here: load the animations, copy three into the table, then place the
    // crowd, which picks from that table at once.
    load_bgnd_animations(&sec_hagvorn_anims);
    copy_bgnd_animations(hgv_peasent_anims, 0, 3);
    qxpdata_crowd* crowd = start_crowd(PROC_HGV_PEASENT_CONTROL, p_hgv_peasent_control);
    place_crowd(crowd, hgv_peasent_data_table, 6, art(0x108, 4), 0x303D, hgv_peasent_anims);
    // Unlike the torches of the other mini-game, these five parts share one rate and one starting
    // frame, so they animate in step.
    for (u32 part : hgv_crowd_tag_list) {
        if (ani_texture_control* c = part_wiff(part, art(0x108, 1), "HGV_Crowd01")) {
            set_ani_texture_framerate(c, 0.1f);
            set_ani_texture_frame(c, 0);
        }
    }
}

void start_lirvask(const bgnd_data*) {
    set_bgnd_fog(0.29f, 0.26f, 0.23f, 1.0f, 1.0f, -32.0f, 1);
    if (bgnd_obj) {
        obj_create_sobjs(bgnd_obj);
        bgnd_obj->light_mask = 0;
    }
    for (const lvk_torch_row& row : lvk_torch_info) {
        if (ani_texture_control* c = part_wiff(row.part_id, kFire, row.texture)) {
            set_ani_texture_framerate(c, 0.5f);
            set_ani_texture_frame(c, row.start_frame);
        }
        set_part_render_flags(row.part_id, QXSOBJ_BILLBOARD, 0);
        set_part_sort_bias(row.part_id, -1100.0f);
    }
    // The torches sit at -1100, so part 12 stays 100 apart from them in the sort, whatever order
    // the parts were set up in.
    set_part_sort_bias(12, -1200.0f);
    if (qxsobj* water = bgnd_part(13)) {
        start_sobj_uv_scroll(bgnd_obj, 13, 0.002f, 0.001f, 0.0015f, 0.00075f);
        // Setting the flags replaces the whole word, so the old flags are read first and only the
        // lighting bit is dropped. The water is then drawn without dynamic lighting while its
        // other geometry flags survive.
        if (RpGeometry* g = water->atomic ? RpAtomicGetGeometry(water->atomic) : nullptr)
            RpGeometrySetFlags(g, RpGeometryGetFlags(g) & ~static_cast<RwUInt32>(rpGEOMETRYLIGHT));
        // This script ends at 1.0 rather than back at its first value. Throughout the scenes such
        // open scripts are started with 2, and scripts that return to their starting value with 0.
        obj_start_morph(bgnd_obj, 13, &lvk_water_script, 2);
    }
    load_bgnd_animations(&sec_lirvask_anims);
    copy_bgnd_animations(lvk_people_anims, 0, 3);
    qxpdata_crowd* crowd = start_crowd(PROC_LVK_PEOPLE_CONTROL, p_lvk_people_control);
    place_crowd(crowd, lvk_people_info, 12, art(0x10E, 2), 0x303F, lvk_people_anims);
}
