// The drum arena: banners and tarpaulins swaying in the wind, distant landmarks, onlookers and
// three drummers; the big drummer's rhythm on the great drum starts the arena music on its
// first strike.
#include "stage/bgnd2.h"

#include "assets/qx_fileinfo.h"
#include "fight/collision.h"
#include "effects/zyp.h"
#include "effects/zyp_arena.h"
#include "effects/zyp_dust.h"
#include "fight/game.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_sobj.h"
#include "pfx/fx.h"
#include "pfx/qx_particle.h"
#include "render/display.h"
#include "rig/anim_proc.h"
#include "rig/bones.h"
#include "rig/morph.h"
#include "rig/pose.h"
#include "sound/snd_req.h"
#include "sound/sound.h"
#include "stage/bgnd.h"

// Builds the drum arena and starts two controlling processes: one gives the onlookers new idles,
// the other plays the big drummer's endless rhythm. start_drumarena loads the arena animations,
// copies them into the global pointers and only then sets up the figures that use them. It passes
// the big drummer's player on in drummer_pdata_anim, through which step_drummer, strike, pause and
// drum_ani_to_end drive him. These helpers sleep between frames, so they have to be called from
// inside his process.
extern const qx_file_info sec_drum_arena_anims;

namespace {

constexpr u32 art(u32 entry) {
    return 0xFE0000 | entry;
}
constexpr s32 kDrumMusic = 1161;
constexpr u32 kDrumPart = 20;
constexpr u8 kPlaced = QXOBJ_POS_DIRTY | QXOBJ_ANG_DIRTY;

// Banners flap in two phases; the tarpaulins billow in slow closed loops.
const morph_key banner1_keys[] = {{0, 0, 1, 0.0f}, {20, 0, 1, 0.8f}, {34, 0, 1, 0.3f}, {52, 0, 1, 1.0f}, {72, 0, 1, 0.0f}};
// Each cloth's last key repeats the weight of its first, so starting over shows no jump. The
// banners' lengths differ, 72 and 58 frames, so at equal rates they come back into step only after
// 2088 frames.
const morph_key banner2_keys[] = {{0, 0, 1, 0.4f}, {16, 0, 1, 1.0f}, {40, 0, 1, 0.1f}, {58, 0, 1, 0.4f}};
const morph_key tarpa_keys[] = {{0, 0, 1, 0.0f}, {60, 0, 1, 1.0f}, {120, 0, 1, 0.0f}};
const morph_key tarpb_keys[] = {{0, 0, 1, 1.0f}, {45, 0, 1, 0.2f}, {100, 0, 1, 1.0f}};

// The sun sits low over the far landmarks; its flare runs from the far side of the screen centre
// out past the sun: a warm glow on the sun, rings and a hexagon between (shared art 0x1005A to
// 0x1005D: glow, ring, hexagon, streak).
const lens_row drumarena_lens_data[] = {
    {-0.65f, 0x1005C}, {-0.5f, 0x1005B}, {-0.35f, 0x1005C}, {-0.08f, 0x1005B}, {0.19f, 0x1005C},
    {0.5f, 0x1005B},   {0.75f, 0x1005D}, {1.0f, 0x1005A},   {0.0f, 0},
};

} // namespace

// The count is that of the spans between keys, one less than the keys: banner1_keys has five keys
// and four spans. Adding a key means raising the count too.
const morph_script banner1_script = {4, banner1_keys};
const morph_script banner2_script = {3, banner2_keys};
const morph_script tarpa_script = {2, tarpa_keys};
const morph_script tarpb_script = {2, tarpb_keys};

const peasent_row peasent_data_table[6] = {
    {0, 1, -12.13f, 0, 13.94f, 2.094f}, {0, 2, -12.0f, 0, 8.02f, 2.094f},
    {0, 1, -3.92f, 0, 15.6f, kQxPi},    {0, 1, -2.89f, 0, 15.57f, kQxPi},
    {0, 0, 3.8f, 0, 16.01f, kQxPi},     {0, 0, 4.8f, 0, 15.94f, kQxPi},
};
// Kind 1 is the big drummer. Keep a single such row: drummer_pdata_anim holds one player, and a
// second row would overwrite it.
const drummer_row drummer_data_table[3] = {
    {1, -14.5f, 0, 0, kQxPi / 2}, {0, 13.0f, 0.6f, -8.75f, 2.2f}, {0, 13.05f, 0.6f, 6.8f, 1.4f}};

const qxa_hdr* peasent_sit_anims[3] = {};
const qxa_hdr* peasent_stand_anims[3] = {};
const qxa_hdr* peasent_walk_anims[1] = {};
const qxa_hdr* drum_ani_small_loop = nullptr;
const qxa_hdr* drum_ani_big_loop = nullptr;
const qxa_hdr* drum_ani_big_left = nullptr;
const qxa_hdr* drum_ani_big_right = nullptr;
qxpdata_anim* drummer_pdata_anim = nullptr;
const RwV3d drumarena_sun_pos = {1200.0f, 260.0f, 300.0f};

namespace {

qxsobj* drum_part = nullptr;

// The animations of an onlooker's kind and their count.
const qxa_hdr* const* anims_of(u32 kind, s32* n) {
    *n = kind == 2 ? 1 : 3;
    // Kinds run from 0 to 2. Only kind 2 is given the count 1 that fits the one-entry walk table,
    // so a new kind needs both its own count and its own table.
    return kind == 0 ? peasent_sit_anims : kind == 1 ? peasent_stand_anims : peasent_walk_anims;
}

// Every frame of the rhythm passes through here: advance, pose, then give up one tick, so the pose
// is up to date whenever the process sleeps.
void step_drummer() {
    qxpdata_anim* p = drummer_pdata_anim;
    advance_anim(p);
    pose_anim(p, 1);
    qxproc_sleep(1.0f);
}

// The drum reacts at frame 4, where the stick lands, not at the start of the swing. If a step adds
// the rate to the frame, that is 16 ticks at rate 0.25 and 6 at 0.75; the rest of the swing
// follows before the next beat may begin.
void strike(const qxa_hdr* anim) {
    qxpdata_anim* p = drummer_pdata_anim;
    set_anim_script(p, anim, 0x21);
    while (p->cur.frame < 4.0f) step_drummer();
    shake_drum(drum_part);
    start_pfx_drum_dust_puff();
    drum_ani_to_end();
}

// Even a pause of 1 tick has an effect: it begins the blend into the loop and shows one step of it
// before the next strike sets its own script.
void pause(s32 ticks) {
    transition_to_anim_script(drummer_pdata_anim, drum_ani_big_loop, 0x21, 0.33f);
    for (s32 i = 0; i < ticks; ++i) step_drummer();
}

enum class beat : u8 { pause, left, right };
struct rhythm_step {
    f32 rate; // set before the step; 0 keeps it
    beat what;
    s32 ticks; // of a pause
};
const rhythm_step drum_rhythm[17] = {
    {0, beat::pause, 32}, {0, beat::left, 0},     {0, beat::pause, 1},  {0, beat::right, 0},
    {0, beat::pause, 25}, {0.75f, beat::left, 0}, {0, beat::right, 0},  {0.25f, beat::pause, 17},
    {0, beat::left, 0},   {0, beat::pause, 32},   {0, beat::right, 0},  {0, beat::pause, 1},
    {0, beat::left, 0},   {0, beat::pause, 15},   {0, beat::right, 0},  {0, beat::pause, 16},
    {0, beat::right, 0},
};

} // namespace

f32 p_peasent_control() {
    auto* d = reinterpret_cast<qxpdata_peasents*>(apdata);
    if (!d) return -1.0f;
    for (auto& o : d->onlooker) {
        auto* player = reinterpret_cast<qxpdata_anim*>(qxitem_get(&o.player));
        if (!player || o.kind == 2) continue; // the walker keeps his walk
        s32 n = 0;
        const qxa_hdr* const* anims = anims_of(o.kind, &n);
        // A negative result means the present idle goes on, so the stored index changes only when
        // a new one was picked.
        const s32 i = onlooker_next_idle(player, anims, n);
        if (i >= 0) o.anim = i;
    }
    return 1.0f;
}

// Runs to the last frame of whichever script is set at the time, so the script has to be chosen
// first. Without a big drummer it returns at once.
void drum_ani_to_end() {
    qxpdata_anim* p = drummer_pdata_anim;
    while (p && p->cur.frame < p->cur.hi_frame) step_drummer();
}

f32 p_animate_drummer() {
    // The start function made every sub-object of the arena model.
    drum_part = bgnd_obj ? obj_find_sobj_by_id(bgnd_obj, kDrumPart) : nullptr;
    // Without the drum, or his strikes, the drummer stays still and the arena silent.
    if (!drum_part || !drummer_pdata_anim || !drum_ani_big_right || !drum_ani_big_left ||
        !drum_ani_big_loop)
        return -1.0f;
    while (f_load_meter_active || display_off) qxproc_sleep(1.0f);
    // Set once, ahead of the first shake_drum, and left on for all the later ones.
    drum_part->motion_flags |= QXOBJ_POS_ALWAYS;
    qxpdata_anim* p = drummer_pdata_anim;
    // The first strike is played out here instead of through strike(): start_drumarena has already
    // set its script, and the music has to be requested at the moment of the hit. Nothing is
    // stepped while loading or with the display off, so the opening swing is not used up unseen.
    p->cur.rate = 0.25f;
    while (p->cur.frame < 4.0f) step_drummer();
    bgnd_music_ptr1 = snd_req(kDrumMusic);
    shake_drum(drum_part);
    start_pfx_drum_dust_puff();
    drum_ani_to_end();
    for (;;) {
        for (const rhythm_step& s : drum_rhythm) {
            if (s.rate > 0.0f) p->cur.rate = s.rate;
            switch (s.what) {
            case beat::pause:
                pause(s.ticks);
                break;
            case beat::left:
                strike(drum_ani_big_left);
                break;
            case beat::right:
                strike(drum_ani_big_right);
                break;
            }
        }
    }
}

// start_drumarena stores this function as a void pointer, so the compiler will not notice if its
// signature changes.
void drumarena_floor_effects_small() {
    truv_function(0);
}

void start_drumarena(const bgnd_data*) {
    set_bgnd_fog(1.0f, 0.9f, 0.7f, 1.0f, 0.1f, -46.0f, 1);
    if (qxobj* o = place_bgnd_prop(art(7), 0x302F, true, {980, 150, 0}, -0.13f, 0, 1))
        obj_set_z_offsets(o, 2500.0f);
    if (qxobj* o = place_bgnd_prop(art(8), 0x302F, true, {1431.5f, 408, -770}, 0.26f, 0, 1))
        obj_set_z_offsets(o, 5000.0f);

    struct cloth {
        u32 entry, oid;
        RwV3d pos;
        f32 yaw;
        u8 flags;
        const morph_script* script;
    };
    constexpr u8 kLive = QXOBJ_POS_ALWAYS | QXOBJ_ANG_ALWAYS;
    const cloth cloths[4] = {
        {9, 0x3028, {-8.931f, 4.488f, -7.9f}, 6.155f, 0, &banner1_script},
        {10, 0x3029, {4.85f, 4.478f, -12.175f}, 0.05f, 0, &banner2_script},
        {5, 0x302A, {4.74f, 5.569f, 16.87f}, 0, kLive, &tarpa_script},
        {6, 0x302B, {-3, 5.56f, 17.56f}, 0, kLive, &tarpb_script},
    };
    for (const cloth& c : cloths)
        if (qxobj* o = place_bgnd_prop(art(c.entry), c.oid, false, c.pos, c.yaw, c.flags, 1))
            obj_start_morph(o, 0, c.script, 0);

    if (bgnd_obj) obj_create_sobjs(bgnd_obj);
    for (const wall_hider_set& set : wall_hider_sets)
        if (set.bgnd == 4) start_hide_walls(set);

    // The copies below read from what this loads, so it comes first. Entries 0 to 10 are shared
    // out in order, and a change to the set's order means changing these start numbers.
    load_bgnd_animations(&sec_drum_arena_anims);
    copy_bgnd_animations(peasent_sit_anims, 0, 3);
    copy_bgnd_animations(peasent_stand_anims, 3, 3);
    copy_bgnd_animations(peasent_walk_anims, 6, 1);
    copy_bgnd_animations(&drum_ani_small_loop, 7, 1);
    copy_bgnd_animations(&drum_ani_big_loop, 8, 1);
    copy_bgnd_animations(&drum_ani_big_left, 9, 1);
    copy_bgnd_animations(&drum_ani_big_right, 10, 1);
    qxhdr* data = nullptr;
    start_bgnd_proc(PROC_PEASENT_CONTROL, p_peasent_control, sizeof(qxpdata_peasents), &data);
    auto* peasents = reinterpret_cast<qxpdata_peasents*>(data);

    for (s32 i = 0; i < 6; ++i) {
        const peasent_row& row = peasent_data_table[i];
        s32 n = 0;
        const qxa_hdr* const* anims = anims_of(row.kind, &n);
        // A table with one animation needs no draw; otherwise the random start keeps neighbours of
        // the same kind from all beginning alike.
        const s32 pick = n > 1 ? static_cast<s32>(randu0(static_cast<u32>(n))) : 0;
        qxpdata_anim* player = start_onlooker(row.model ? art(3) : art(2), 0x302C,
                                              {row.x, row.y, row.z}, row.yaw, anims[pick]);
        // Without the control block the onlooker still stands there and plays his first animation;
        // he just is not given another.
        if (!peasents) continue;
        peasents->onlooker[i].kind = row.kind;
        peasents->onlooker[i].anim = pick;
        if (player) qxitem_set(&peasents->onlooker[i].player, &player->header);
    }

    // Cleared first, so that if no big drummer can be made this time, the pointer does not still
    // name the player of an earlier visit.
    drummer_pdata_anim = nullptr;
    for (const drummer_row& row : drummer_data_table) {
        qxobj* o = place_bgnd_prop(art(4), 0x302D, false, {row.x, row.y, row.z}, row.yaw, 0, 1);
        if (!o) continue;
        RpAtomic* atomic = obj_get_1st_atomic(o);
        RwSphere sphere = {{0, 1, 0}, 3.5f};
        if (row.kind == 1) {
            o->scale = {2.15f, 2.15f, 2.15f};
            o->motion_flags |= QXOBJ_SCALE;
            sphere = {{0, 1, -1}, 1.8f};
        }
        if (atomic) {
            // The atomic and its first morph target get the same sphere, so the bounds agree
            // whichever of the two is read.
            atomic->boundingSphere = sphere;
            if (RpGeometry* g = RpAtomicGetGeometry(atomic))
                if (g->numMorphTargets > 0) RpMorphTargetSetBoundingSphere(&g->morphTarget[0], &sphere);
        }
        o->motion_flags |= kPlaced;
        // Position, yaw and scale are applied before the danger zone is made from the atomic.
        update_qxobj(o);
        if (atomic) add_background_danger_zone(atomic, 2, 0);
        build_bones_tbl(o, onlooker_bones);
        qxpdata_anim* p = nullptr;
        if (row.kind == 1) {
            if (!create_qxproc_anim(PID_ANIM, p_animate_drummer, &p) || !p) continue;
            qxitem_set(&p->obj, &o->header);
            // p_animate_drummer reads this global on its first run and gives up if it is null, so
            // it has to be set before that process gets its turn.
            drummer_pdata_anim = p;
            set_anim_script(p, drum_ani_big_right, 0x21);
            p->cur.rate = 0.25f;
        } else {
            if (!create_qxproc_anim(PID_ANIM, p_animate2, &p) || !p) continue;
            qxitem_set(&p->obj, &o->header);
            set_anim_script(p, drum_ani_small_loop, 0x21);
            p->cur.rate = 1.0f;
        }
    }

    start_pfx_peasants();
    start_pfx_drum_dust_proc();
    start_pfx_dust_puff_proc();
    start_pfx_large_dust_puff_proc();
    start_pfx_dust_drum_arena();
    // No obstructions are passed: nothing in this arena is listed as hiding the sun.
    start_lensflare(&drumarena_sun_pos, drumarena_lens_data, nullptr, 0);
    small_ground_fx = reinterpret_cast<void*>(&drumarena_floor_effects_small);
}
