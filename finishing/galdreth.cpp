/*
 * Runs a finishing move from start to end on the attacker's process. start_galdreth takes handles
 * to the victim's processes, strips both fighters of weapons and constraints, loads the gore
 * models, darkens the view and calls the routine in the fighter's table row. That routine places
 * the pair and may declare the end itself through end_galdreth; f_galdreth_finished tells
 * start_galdreth whether it did. Handles, animation pointers and gore objects are globals shared
 * with the routines, so one sequence can run at a time.
 */
#include "finishing/galdreth.h"

#include "assets/section.h"
#include "fight/game.h"
#include "fight/move_primitives.h"
#include "kernel/gxMath.h"
#include "kernel/main.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "kernel/switch.h"
#include "platform/kit3d/RwCamera.h"
#include "render/display.h"
#include "rig/anim_proc.h"
#include "rig/plyr.h"
#include "rig/plyr_create.h"
#include "rig/plyr_table.h"
#include "rig/pose.h"
#include "rig/qx_anim.h"
#include "rig/weapon.h"
#include "sound/snd_req.h"
#include "sound/tunes.h"
#include "stage/bgnd.h"
#include "stage/cam.h"

vorqSoundHandle galdreth_loop_sound = nullptr;
qxitem his_proc = {};
qxitem plyr_proc = {};
qxitem his_anim_proc = {};
qxpdata_anim* his_anim_pdata = nullptr;
void* const* special_anims = nullptr;
qxobj* heartchunk = nullptr;
qxobj* fleshchunk01 = nullptr;
qxobj* fleshchunk02 = nullptr;
qxobj* bloodyrib01 = nullptr;

namespace {

plyr_finishing_routine g_test_routine = nullptr;
bool g_test_routine_set = false;

constexpr f32 kYawSteps = 166886.09375f;     // 2^20 / 2pi
constexpr f32 kYawStep = 5.9921122e-06f;     // 2pi / 2^20
constexpr u32 kStanceFlags = 0x20;

void set_item(qxitem* item, qxproc* proc) {
    if (proc)
        qxitem_set(item, &proc->header);
    else
        qxitem_clear(item);
}

// The attacker's fight constraints off, flag by flag.
void clear_fight_flags(qxobj* o) {
    if (!o) return;
    o->placement_flags &= u8(~FOBJ_FACE_OPPONENT);
    o->placement_flags &= u8(~QXOBJ_HEAD_TRACKING);
    o->placement_flags &= u8(~FOBJ_TIGHTROPE);
    o->placement_flags &= u8(~FOBJ_REPEL);
    o->state_flags &= u8(~FOBJ_OBSTACLE_EXEMPT);
}

// With the chest away from the screen, object and animation are flipped together and the turn clip
// blends into the stance. Otherwise, and for fighter 18 in either case, the stance of the active
// style slot is set at once.
void turn_to_the_screen() {
    qxpdata_plyr* r = plyr_pdata;
    if (!r || !plyr_anim_pdata) return;
    if (!is_my_chest_to_screen() && r->fighter_id != GALDRETH_NEVER_TURNS) {
        toggle_obj_and_ani_flips(plyr_anim_pdata);
        if (plyr_anim_proc) xfer_proc(plyr_anim_proc, p_animate);
        blend_to_ani(shared_anim(GALDRETH_TURN_ANIM), ANIM_MODE_HOLD, 0.1f);
        ani_to_blend_frame(10.0f);
        blend_to_stance(0.1f);
    } else {
        set_anim_script(plyr_anim_pdata, static_cast<const qxa_hdr*>(active_style_slot_of(r)->anims[0]),
                        kStanceFlags);
    }
}

void darken_the_arena() {
    bgnd_sky_obj = nullptr;
    background_color = {0, 0, 0, 0};
    fog_on = 1;
    fog_distance = 0.0f;
    fog_type = 1;
    for (f32& c : fog_color_real) c = 0.0f;
    if (!Camera) return;
    // The step is fixed from the first plane, so the fade takes about 30 ticks from any distance:
    // a plane at 310 gives a step of 10.
    const f32 step = (RwCameraGetFarClipPlane(Camera) - GALDRETH_FAR_CLIP) / GALDRETH_FAR_CLIP_TICKS;
    // The plane is read back on each pass and clamped at the limit, so the loop stops at 10; a
    // plane already that near skips it.
    for (f32 f = RwCameraGetFarClipPlane(Camera); f > GALDRETH_FAR_CLIP; f = RwCameraGetFarClipPlane(Camera)) {
        RwCameraSetFarClipPlane(Camera, galdreth_far_clip_step(f, step));
        qxproc_sleep(1.0f);
        if (!Camera) return;
    }
}

[[noreturn]] void sleep_forever() {
    for (;;) qxproc_sleep(60.0f);
}

} // namespace

void galdreth_set_test_routine(bool on, void (*routine)()) {
    // The flag is kept apart from the pointer so that a null routine with on set means run
    // nothing, not fall back to the table.
    g_test_routine_set = on;
    g_test_routine = on ? routine : nullptr;
}

void galdreth_sound_the_end() {
    // Clearing the handle keeps a second call from stopping the loop again; the end sound is
    // requested on every call.
    if (galdreth_loop_sound) snd_stop(galdreth_loop_sound);
    galdreth_loop_sound = nullptr;
    snd_req(GALDRETH_END_SOUND);
}

qxproc* galdreth_proc(const qxitem* item) {
    return reinterpret_cast<qxproc*>(qxitem_get(item));
}

// Goes through the handle each time, unlike his_anim_pdata, which is a raw pointer taken once at
// the start.
qxpdata_anim* galdreth_his_anim() {
    qxproc* p = galdreth_proc(&his_anim_proc);
    return p ? reinterpret_cast<qxpdata_anim*>(pdata_of_proc(p)) : nullptr;
}

void init_galdreth_globals() {
    galdreth_loop_sound = nullptr;
    qxitem_clear(&his_proc);
    qxitem_clear(&plyr_proc);
    qxitem_clear(&his_anim_proc);
    his_anim_pdata = nullptr;
    special_anims = nullptr;
    heartchunk = fleshchunk01 = fleshchunk02 = bloodyrib01 = nullptr;
}

// Masking the low 20 bits wraps negative yaws too: -pi/2 is about -262144 steps, which masks to
// 786432, or 3pi/2.
f32 galdreth_norm_yaw(f32 yaw) {
    const u32 steps = u32(f32_to_s32(yaw * kYawSteps)) & 0xFFFFFu;
    return f32(steps) * kYawStep;
}

f32 galdreth_far_clip_step(f32 f, f32 step) {
    const f32 next = f - step;
    return next < GALDRETH_FAR_CLIP ? GALDRETH_FAR_CLIP : next;
}

// Takes whichever point lies further from the origin in x and z and gives the shift that pulls it
// back onto the safe circle. For (30, 40) r2 is 2500 and k is 10/50 - 1 = -0.8, so the shift is
// (-24, -32) and the point lands on (6, 8).
void find_safe_galdreth_offset(RwV3d* out, const RwV3d* a, const RwV3d* b) {
    const f32 ra = a->x * a->x + a->z * a->z, rb = b->x * b->x + b->z * b->z;
    const RwV3d* p = ra > rb ? a : b;
    const f32 r2 = ra > rb ? ra : rb;
    *out = {0.0f, 0.0f, 0.0f};
    // This return also keeps a zero r2 away from fisqrt.
    if (r2 <= GALDRETH_SAFE_RADIUS * GALDRETH_SAFE_RADIUS) return;
    const f32 k = GALDRETH_SAFE_RADIUS * fisqrt(r2) - 1.0f;
    out->x = p->x * k;
    out->z = p->z * k;
}

// The attacker keeps his place and the victim is put at the distance along the line between them,
// facing back. With the attacker at the origin, the victim at x = 3 and a distance of 2, the yaws
// are pi/2 and 3pi/2 and the victim moves to x = 2. Both then get the same shift, which keeps
// spacing and angles.
void final_galdreth_position_and_angle(RwV3d* attacker_pos, RwV3d* attacker_ang, RwV3d* victim_pos,
                                       RwV3d* victim_ang, f32 distance) {
    RwV3d u;
    xz_unit_vector(&u, attacker_pos, victim_pos);
    attacker_ang->y = galdreth_norm_yaw(gxMathArcTanYX(u.x, u.z));
    victim_ang->y = galdreth_norm_yaw(attacker_ang->y + kGxPi);
    victim_pos->x = attacker_pos->x + distance * u.x;
    victim_pos->z = attacker_pos->z + distance * u.z;
    RwV3d s;
    find_safe_galdreth_offset(&s, attacker_pos, victim_pos);
    for (RwV3d* p : {attacker_pos, victim_pos}) {
        p->x += s.x;
        p->z += s.z;
    }
}

void load_chunks() {
    // The order must follow the art entries and object ids, since i is added to the first of each.
    qxobj** chunks[] = {&heartchunk, &fleshchunk01, &fleshchunk02, &bloodyrib01};
    for (u32 i = 0; i < 4; ++i) {
        qxobj* o = load_model(ART_HEARTCHUNK + i, OID_HEARTCHUNK + i);
        *chunks[i] = o;
        // A model that fails to load leaves its global null, so users of the chunks must check.
        if (!o) continue;
        o->light_mask = 4;
        o->pos = {0.0f, 0.0f, 0.0f};
        insert_fgnd_qxobj(o);
        o->pos.y = GALDRETH_CHUNK_HIDDEN_Y;
        o->motion_flags |= QXOBJ_POS_DIRTY;
    }
}

void position_players_and_run_camera_script(s32 entry) {
    qxpdata_plyr* r = plyr_pdata;
    qxobj* me = plyr_obj;
    qxobj* him = r ? r->his_obj : nullptr;
    if (!r || !me || !him || u32(r->fighter_id) >= NUM_FIGHTERS) return;
    const f32 d = plyr_table[r->fighter_id].finishing_distance;
    // The two must be mirrored oppositely. Only the victim is flipped, which leaves the attacker
    // as turn_to_the_screen set him.
    if ((me->state_flags & QXOBJ_MIRRORED) == (him->state_flags & QXOBJ_MIRRORED)) {
        him->state_flags ^= QXOBJ_MIRRORED;
        if (qxpdata_anim* a = galdreth_his_anim()) pose_anim(a, 1);
    }
    RwV3d my_pos = me->pos, my_ang = me->ang, his_pos = him->pos, his_ang = him->ang;
    me->vel = {0.0f, 0.0f, 0.0f};
    him->vel = {0.0f, 0.0f, 0.0f};
    final_galdreth_position_and_angle(&my_pos, &my_ang, &his_pos, &his_ang, d);
    move_player(me, &my_pos, &my_ang);
    move_player(him, &his_pos, &his_ang);
    camera_set_attacker(me);
    camera_set_victim(him);
    run_camera_script(&r->own_script, galdreth_camera_function(r->fighter_id, entry));
}

// For a routine to call at its climax. The flag makes start_galdreth skip its own ending, so the
// routine may go on afterwards.
void end_galdreth() {
    galdreth_sound_the_end();
    xfer_proc(galdreth_proc(&his_proc), player_sleep_forever);
    f_galdreth_finished = 1;
}

// Without a live body animation process for the victim the whole sequence is skipped, but the game
// state still changes and the flag is still set.
f32 start_galdreth() {
    set_game_state(GALDRETH_GAME_STATE);
    qxpdata_plyr* me = plyr_pdata;
    qxpdata_plyr* him = me ? me->his_pdata : nullptr;
    if (me)
        qxitem_set(&his_proc, qxitem_get(&me->his_proc));
    else
        qxitem_clear(&his_proc);
    qxproc* anim = him ? reinterpret_cast<qxproc*>(qxitem_get(&him->body_anim)) : nullptr;
    if (anim) {
        set_item(&his_anim_proc, anim);
        his_anim_pdata = reinterpret_cast<qxpdata_anim*>(pdata_of_proc(anim));
        set_item(&plyr_proc, reinterpret_cast<qxproc*>(qxitem_get(&him->his_proc)));

        turn_to_the_screen();
        turn_controllers_off();
        setup_screen_for_galdreth();
        stop_tunes();
        galdreth_loop_sound = snd_req(GALDRETH_LOOP_SOUND);
        if (plyr_pdata) plyr_weapon_hide(plyr_pdata);
        if (his_pdata) plyr_weapon_hide(his_pdata);
        destroy_qxprocs_pid(PID_BLOOD_GUSHER);
        unimpale_victim(p1_pdata);
        unimpale_victim(p2_pdata);
        clear_fight_flags(plyr_obj);
        clear_fight_flags(his_obj);
        for (qxpdata_plyr* r : {plyr_pdata, his_pdata})
            if (r) r->block_disabled = 1;
        load_chunks();
        darken_the_arena();

        if (plyr_pdata) {
            special_anims = plyr_pdata->own_anims;
            blend_to_ani(static_cast<const qxa_hdr*>(special_anims[GALDRETH_FIRST_ANIM]), ANIM_MODE_HOLD, 0.1f);
        }
        if (plyr_anim_proc) xfer_proc(plyr_anim_proc, p_animate);
        set_ani_speed(1.0f);
        plyr_finishing_routine routine = g_test_routine;
        // The unsigned compare also rejects a negative fighter id.
        if (!g_test_routine_set && plyr_pdata && u32(plyr_pdata->fighter_id) < NUM_FIGHTERS)
            routine = plyr_table[plyr_pdata->fighter_id].finishing_routine;
        if (routine) routine();

        // Only the pointers are dropped here; the objects themselves are not destroyed.
        heartchunk = fleshchunk01 = fleshchunk02 = bloodyrib01 = nullptr;
        // A routine that gave up before its end leaves the loop sound running: end it here.
        if (!f_galdreth_finished) galdreth_sound_the_end();
        qxproc_sleep(60.0f);
    }
    // A routine that ended the sequence itself may have left the victim in a last reaction.
    if (!f_galdreth_finished) xfer_proc(galdreth_proc(&his_proc), player_sleep_forever);
    f_galdreth_finished = 1;
    // The function is declared as not returning, so the process is parked here for good.
    sleep_forever();
}
