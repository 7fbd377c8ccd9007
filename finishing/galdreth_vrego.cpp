// Fighter 21's finishing move (fighters 22 and 23 share it): pieces pulled out of the victim by
// hand, held up and thrown down, then the kick that sends him away.
#include "assets/section.h"
#include "effects/blood.h"
#include "effects/blood_drops.h"
#include "effects/yzu.h"
#include "effects/yzu_moves.h"
#include "fight/chores.h"
#include "fight/forces.h"
#include "fight/game.h"
#include "fight/move_primitives.h"
#include "finishing/galdreth.h"
#include "finishing/galdreth_chunks.h"
#include "finishing/galdreth_fighters.h"
#include "finishing/galdreth_moves.h"
#include "finishing/galdreth_steps.h"
#include "kernel/qx_obj.h"
#include "rig/plyr.h"
#include "rig/plyr_create.h"
#include "rig/plyr_hooks.h"
#include "sound/snd_req.h"

using namespace galdreth_moves;

namespace {

// Offset from the hand bone that carry() gives to the attach call for each held piece.
constexpr RwV3d kCarry = {0.0f, -0.075f, 0.0f};
constexpr RwV3d kDrop = {0.01f, -0.002f, 0.01f};
constexpr RwV3d kFirstThrow = {-0.01f, 0.08f, 0.0f};
// Derived from the first throw so the two stay related: -0.01 times -2 gives 0.02, the opposite
// sideways direction at twice the speed, with the same lift of 0.08.
constexpr RwV3d kSecondThrow = {kFirstThrow.x * -2.0f, 0.08f, 0.0f};
constexpr f32 kSpin[2] = {0.03f, -0.02f};
constexpr u32 kKickedState = 0x600;

// The record passed is the victim's even when the object is the active fighter, because the blood
// on the fighter's hand is the victim's.
void trail(s32 kind, qxobj* obj, s32 bone, f32 up, f32 least, f32 most) {
    start_sweatblood_pfx_trail_ext(kind, obj, bone, his_record(), up, least, most);
}

void tear_at(s32 hand) {
    trail(2, plyr_obj, hand, -1.0f, 0.2f, 0.3f);
    start_blood_pfx_glop(5, nullptr, nullptr, 9, nullptr, his_record());
}

// The victim drawn onto the hand: his x and z those of the bone.
void victim_to_hand(s32 hand) {
    // Only x and z are taken, so he keeps his own height. The position is written directly, so the
    // dirty flag has to follow it.
    qxobj* v = him();
    if (!v) return;
    const RwV3d p = bone_world_pos(plyr_obj, hand);
    v->pos.x = p.x;
    v->pos.z = p.z;
    v->motion_flags |= QXOBJ_POS_DIRTY;
}

void carry(qxitem* handle, qxobj* piece, s32 hand) {
    // Cleared first, so a missing piece or a failed attach leaves an empty handle. Clearing does
    // not end an attachment that still runs: end_side_process must have been called before a
    // handle is used again.
    qxitem_clear(handle);
    if (!piece || !plyr_obj) return;
    if (qz_fleshchunk_pdata* c = qz_start_plyr_attach(piece, plyr_obj, hand, &kCarry)) qxitem_set(handle, &c->header);
}

void drops_from(s32 hand) {
    qxpdata_plyr* r = his_record();
    const RwV3d p = bone_world_pos(plyr_obj, hand);
    spawn_bld_fall(nullptr, 5, &standard_bld_fall_pfx_parms, &p, nullptr, &kDrop, get_art_id_by_blood_type(r, 4), r);
}

// The path starts from where the piece is now, which is where the hand last held it. A null piece
// is skipped, so callers need not test their models.
void throw_down(qxobj* piece, const RwV3d& velocity, f32 floor) {
    if (piece)
        qz_create_flesh_path(piece, &piece->pos, 1, 0, &velocity, 0, kSpin, vrego_galdreth_chunk_cb, -0.004f, 0.47f,
                             floor);
}

// The drops from both hands, the carries ended, the two pieces thrown down.
void let_go(s32 a, s32 b, qxitem carries[2], qxobj* first, qxobj* second, const RwV3d& velocity, f32 floor1,
            f32 floor2) {
    drops_from(a);
    drops_from(b);
    // The attachments end before the paths start, so the hands no longer hold the pieces when they
    // are thrown.
    end_side_process(&carries[0]);
    end_side_process(&carries[1]);
    throw_down(first, velocity, floor1);
    throw_down(second, velocity, floor2);
}

} // namespace

// The runtime takes the other bone of the pair for the second hand: unmirrored gives 37 first and
// 36 second, mirrored the reverse.
s32 vrego_first_hand(bool mirrored) {
    return mirrored ? 36 : 37;
}

s32 vrego_galdreth_chunk_cb(qz_fleshchunk_pdata*) {
    snd_req(436);
    return 0;
}

// Runs as the victim's reaction, so plyr_obj here is the victim. He is marked as off the ground
// before the launch, and at the end his process passes to player_sleep_forever, so he stays down.
f32 vrego_his_kick() {
    set_grounded(plyr_obj, false);
    shake_hit_voice(2, 2, -1, 0.02f);
    face_bleed_me(3);
    pelm_function(0);
    myvel_his_angle_y(0.0f, 0.07f, 0.07f);
    launch_n_land_ani(shared_anim(79), 427, 0.0f, 0.0f, 24.0f, 0.1f, -0.007f, 0.2f);
    land_chores(426, 625, 2.0f, 0.02f);
    set_ani_speed(2.0f);
    ani_to_end();
    return continue_at(player_sleep_forever);
}

// The fighter's animation is the clock: each ani_to_frame_x waits for a frame, so a new step must
// go in where its frame number fits the rising order. There are three tears, at frames 49, 201 and
// 437. Each draws the victim to the hand a few frames later and then puts the torn piece in it;
// the third fills both hands.
void vrego_galdreth_runtime() {
    position_players_and_run_camera_script(0);
    const s32 a = vrego_first_hand(am_i_flipped() != 0);
    const s32 b = a == 36 ? 37 : 36;
    qxobj* chunk3 = load_model(ART_VREGO_CHUNK3, OID_VREGO_CHUNK3);
    if (chunk3) {
        chunk3->light_mask = 4;
        insert_fgnd_qxobj(chunk3);
        // Kept at the hidden height until the third tear attaches it to a hand. The model may fail
        // to load; carry() and throw_down() accept the null.
        chunk3->pos.y = GALDRETH_CHUNK_HIDDEN_Y;
        chunk3->motion_flags |= QXOBJ_POS_DIRTY;
    }
    qxobj* v = him();
    qxitem carries[2] = {};

    ani_to_frame_x(35.0f);
    set_victim_anim(38, 3);
    victim_to_anim(38, 3, 0.1f);
    restart_victim_anim();
    ani_to_frame_x(49.0f);
    random_voice_him(16);
    snd_req(429);
    tear_at(a);
    ani_to_frame_x(54.0f);
    victim_to_hand(a);
    ani_to_frame_x(87.0f);
    snd_req(403);
    trail(7, plyr_obj, a, -1.0f, 0.0f, 0.0f);
    trail(2, v, 6, 0.1f, 0.15f, 0.4f);
    carry(&carries[0], heartchunk, a);
    ani_to_frame_x(130.0f);
    trail(7, v, 6, 0.1f, 0.15f, 0.4f);

    ani_to_frame_x(200.0f);
    set_victim_anim(39, 3);
    ani_to_frame_x(201.0f);
    snd_req(429);
    tear_at(b);
    ani_to_frame_x(206.0f);
    victim_to_hand(b);
    ani_to_frame_x(248.0f);
    snd_req(402);
    trail(7, plyr_obj, b, -1.0f, 0.0f, 0.0f);
    trail(7, v, 6, 0.1f, 0.15f, 0.4f);
    carry(&carries[1], fleshchunk01, b);
    ani_to_frame_x(311.0f);
    drops_from(a);
    drops_from(b);
    ani_to_frame_x(362.0f);
    // Both carries end here because the third tear uses the same two handles again at frame 482.
    end_side_process(&carries[0]);
    end_side_process(&carries[1]);
    throw_down(heartchunk, kFirstThrow, 0.1f);
    throw_down(fleshchunk01, kFirstThrow, 0.08f);

    ani_to_frame_x(431.0f);
    set_victim_anim(40, 3);
    ani_to_frame_x(437.0f);
    snd_req(428);
    tear_at(a);
    ani_to_frame_x(440.0f);
    victim_to_hand(a);
    ani_to_frame_x(482.0f);
    snd_req(401);
    trail(7, plyr_obj, a, -1.0f, 0.0f, 0.0f);
    trail(7, plyr_obj, b, -1.0f, 0.0f, 0.0f);
    {
        // The swap lasts as long as these braces and makes the victim the active fighter for the
        // bleeding calls. It must be over before the carries below, which attach to plyr_obj as
        // the holder.
        galdreth_swap s;
        start_sweatblood_pfx_trail_ext(7, plyr_obj, 6, plyr_pdata, 0.1f, 0.15f, 0.4f);
        plyr_bleed_small_cycle_ext(plyr_pdata, 9, nullptr);
    }
    carry(&carries[0], chunk3, a);
    carry(&carries[1], fleshchunk02, b);
    ani_to_frame_x(509.0f);
    {
        galdreth_swap s;
        start_sweatblood_pfx_trail_ext(7, plyr_obj, 6, plyr_pdata, 0.1f, 0.15f, 0.4f);
        plyr_bleed_medium_cycle(plyr_pdata, 9);
    }

    ani_to_frame_x(601.0f);
    galdreth_sound_the_end();
    f_galdreth_finished = 1;
    {
        galdreth_swap s;
        init_air_move_no_aniproc();
        // Inside the swap this sets the victim's state, not the kicker's, and it is done before
        // his kick reaction starts.
        set_my_state(kKickedState);
    }
    victim_reaction(vrego_his_kick);
    ani_to_frame_x(705.0f);
    // The last two pieces stay in the hands through the kick at frame 601 and fall 104 frames
    // later, to the other side from the first two.
    let_go(a, b, carries, chunk3, fleshchunk02, kSecondThrow, 0.08f, 0.11f);
    ani_to_end();
    if (qxpdata_plyr* r = his_record()) r->state = VREGO_END_STATE;
}
