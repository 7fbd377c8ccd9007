// Fighter 1's finishing move: the victim held in a throw hold while his head is torn off.
#include "effects/blood_drops.h"
#include "effects/yzu_ice.h"
#include "effects/yzu_moves.h"
#include "effects/zyp_gore.h"
#include "effects/yzu.h"
#include "fight/forces.h"
#include "fight/move_primitives.h"
#include "finishing/galdreth.h"
#include "finishing/galdreth_chunks.h"
#include "finishing/galdreth_moves.h"
#include "finishing/galdreth_steps.h"
#include "rig/anim_proc.h"
#include "rig/plyr.h"
#include "rig/plyr_hooks.h"
#include "sound/snd_req.h"

using namespace galdreth_moves;

namespace {

// The pieces' floor heights: heart, flesh chunk 1, flesh chunk 2.
constexpr f32 kPieceFloors[3] = {0.1f, 0.08f, 0.11f};
// Two of the floors above, 0.1 and 0.11, are not below this height, yet those pieces still fly
// first: their random throw points upward, and a rising piece does not bounce.
constexpr f32 kPieceStartHeight = 0.1f;

} // namespace

// Plays the move as one script in step with the attacker's animation 33: it waits for a frame,
// then starts what is due there. If that animation cannot be blended in, the script stops, as the
// frames it waits for would not come.
void hx_galdreth_runtime() {
    position_players_and_run_camera_script(2);
    qxobj* v = him();
    xfer_proc(reinterpret_cast<qxproc*>(plyr_pdata ? qxitem_get(&plyr_pdata->body_anim) : nullptr), p_anim_idle);
    stop_victim_anim();
    plyr_grab_other_flip_states(2, 0);
    if (!blend_own_anim(33, 3, 0.2f)) return;
    // The fighters take turns off the ground: the victim until frame 127, then the attacker until
    // frame 342.
    set_grounded(v, false);
    ani_to_frame_x(108.0f);
    random_voice(14);
    ani_to_frame_x(111.0f);
    shake_hit_voice(2, 9, 10, 0.02f);
    ani_to_frame_x(127.0f);
    shake_hit_voice(2, 9, 10, 0.02f);
    set_grounded(v, true);
    set_grounded(plyr_obj, false);
    {
        // The inner scope destroys the swap right after this one call, before the script waits
        // again.
        galdreth_swap s;
        start_sweat_particles(SWEAT_TRAIL_BIT, 16);
    }
    ani_to_frame_x(265.0f);
    random_voice(11);

    ani_to_frame_x(323.0f);
    shake_hit_voice(3, 9, 10, 0.04f);
    play_sound_1(108);
    end_galdreth();
    hide_bone(v, 16);
    RwV3d p = bone_world_pos(v, 13);
    const RwV3d root = bone_world_pos(v, 0);
    // d is the lean of the body from bone 0 to bone 13, and it sets both the spurt's direction and
    // the landing place. With bone 0 at (0.8, 1.0, 2.0) and bone 13 at (1.0, 1.5, 2.0), d is (0.2,
    // 0.5, 0) and the pool lies at (1.2, 0, 2.0).
    const RwV3d d = {p.x - root.x, p.y - root.y, p.z - root.z};
    qxpdata_plyr* r = his_record();
    start_blood_pfx_glop(5, nullptr, &p, -1, nullptr, r);
    start_qxpfx_3dp_spurt(14, &p, &d, r);
    const RwV3d pool = {p.x + d.x, 0.0f, p.z + d.z};
    start_big_blood_pool(9, &pool, r, 4.0f, 4.0f, 0.01f);
    // The pieces leave from beside the neck, the horizontal run of the body's lean away.
    const RwV3d from = {p.x + d.x, kPieceStartHeight, p.z + d.z};
    qxobj* pieces[3] = {heartchunk, fleshchunk01, fleshchunk02};
    // Velocity and spin are both random here, so the null pointers passed for them are not read. A
    // piece that was not loaded is skipped.
    for (s32 i = 0; i < 3; ++i)
        if (pieces[i]) qz_create_flesh_path(pieces[i], &from, 0, 1, nullptr, 1, nullptr, nullptr, -0.004f, 0.7f, kPieceFloors[i]);
    skin_shards(v, 13, {0.1f * d.x, 0.025f, 0.1f * d.z}, shard_update::statue, 0.03f, 1.75f);

    ani_to_frame_x(342.0f);
    set_grounded(plyr_obj, true);
    ani_to_frame_x(460.0f);
    heart_gusher(r, v, 13, {0.0f, 0.2f, 0.0f}, {0.0f, 0.5f, 1.0f});
    ani_to_end();
}
