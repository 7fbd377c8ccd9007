// Short programs the moves put into the camera process: the special-move shot, the knock-out
// slow motion beside it, and camera scripts driving the scripted camera.
#include "fight/game.h"
#include "fight/move_primitives.h"
#include "fight/qx_cmdscript.h"
#include "kernel/gxMath.h"
#include "kernel/main.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "rig/plyr.h"
#include "stage/cam.h"
#include "stage/cam_local.h"

#include <cmath>

// Filled by special_move_cam_setup and used up by p_special_move_cam, which counts both tick
// fields down in place.
smc_data_t smc_data = {};
s32 cam_pause_time = 0;

namespace {

// A full circle in 150 ticks is 2.4 degrees a tick.
constexpr s32 kOrbitTicks = 150;
constexpr s32 kRampTicks = 30;

} // namespace

void special_move_cam_setup(s32 move_ticks, s32 total_ticks, s32, f32 angle, f32 distance,
                            f32 height, f32 yaw_offset, f32 pitch) {
    if (demo_fight || !plyr_obj) return;
    // Angle and yaw offset change sign with the fighter's side, so one set of numbers gives
    // mirrored shots.
    const f32 side = am_i_on_the_left() ? -1.0f : 1.0f;
    qxitem_set(&smc_data.fighter, &plyr_obj->header);
    smc_data.angle = angle * side;
    smc_data.distance = distance;
    smc_data.height = height;
    smc_data.yaw_offset = yaw_offset * side;
    smc_data.pitch = pitch;
    // At least 1, because the program divides pi by it.
    smc_data.move_ticks = move_ticks < 1 ? 1 : move_ticks;
    smc_data.total_ticks = total_ticks;
    switch_camera_program(p_special_move_cam);
}

void special_move_cam_end() {
    switch_camera_program(p_camera_proc);
}

// Works out the end pose once from the fighter's position and facing, eases the camera there, then
// holds it until total_ticks runs out. The fighter's later movement does not shift the shot.
f32 p_special_move_cam() {
    const qxobj* f = reinterpret_cast<qxobj*>(qxitem_get(&smc_data.fighter));
    qxobj* cam = cam_object();
    if (f && cam) {
        // Last tick's shake comes off first so that it is neither eased toward nor kept.
        remove_camera_offsets(cam);
        // The loop removes offsets again on its first pass; zeroing the remembered ones keeps the
        // same shake from coming off twice.
        old_cam_pos_offset = old_cam_ang_offset = {};
        const f32 a = norm_angle(f->ang.y + smc_data.angle);
        f32 c, s;
        gxMathCosSin(&c, &s, a);
        const RwV3d to_pos = {f->pos.x + s * smc_data.distance, smc_data.height,
                              f->pos.z + c * smc_data.distance};
        RwV3d to_ang = {smc_data.pitch, f->ang.y + smc_data.yaw_offset, 0.0f};
        norm_angles_v3(&to_ang);
        const RwV3d from_pos = cam->pos, from_ang = cam->ang;
        RwV3d dpos, dang;
        v3_sub_v3(&dpos, &to_pos, &from_pos);
        dang = {ang_sub_ang(to_ang.x, from_ang.x), ang_sub_ang(to_ang.y, from_ang.y),
                ang_sub_ang(to_ang.z, from_ang.z)};
        const f32 step = kQxPi / f32(smc_data.move_ticks);
        f32 t = 0.0f;
        for (;;) {
            cam = cam_object();
            // Ends the shot early when the camera or the fighter disappears during the sleep.
            if (!cam || !qxitem_get(&smc_data.fighter)) break;
            remove_camera_offsets(cam);
            if (smc_data.move_ticks != 0) {
                t += step;
                // A cosine ease, slow at both ends: with 4 move ticks k runs 0.146, 0.5, 0.854, 1.
                // Each pose is computed from the start pose, so rounding does not build up.
                const f32 k = 0.5f * (1.0f - std::cos(t));
                --smc_data.move_ticks;
                v3_add_v3_scaled(&cam->pos, &from_pos, &dpos, k);
                v3_add_v3_scaled(&cam->ang, &from_ang, &dang, k);
            }
            add_camera_offsets(cam);
            qxproc_sleep(1.0f);
            // Tested after the sleep and below zero, so a total of 10 gives 11 passes.
            if (--smc_data.total_ticks < 0) break;
        }
    }
    // Also reached when the fighter or camera was missing at the start, so control goes back to
    // the fight camera in either case.
    force_midpoint_calculation_update = 1;
    switch_camera_program(p_camera_proc);
    return 1.0f;
}

// Starts only once the current fighter has no life left, and only one at a time: a process with
// this id already running turns the call away.
void do_matrix_camera_effect(s32 delay) {
    if (!plyr_obj || do_i_have_life_left()) return;
    if (find_qxproc_pid(PID_MATRIX_CAM)) return;
    qxhdr* h = nullptr;
    if (!create_qxproc_generic_tinystack(PID_MATRIX_CAM, PRIORITY_MATRIX_CAM, p_matrix_cam,
                                         sizeof(qxpdata_generic), &h))
        return;
    if (qxpdata_camera* r = cam_record()) {
        r->destination = plyr_obj->pos;
        r->at_destination = 0;
    }
    cam_pause_time = delay;
}

f32 p_matrix_cam() {
    if (cam_pause_time > 0) qxproc_sleep(f32(cam_pause_time));
    // Read after the delay, so the speed restored at the end is the one in force when the freeze
    // begins.
    const f32 speed = game_speed;
    qxobj* cam = cam_object();
    if (!cam || !p1_obj || !p2_obj) return -1.0f;
    RwV3d m;
    midpoint_v3(&m, &p1_obj->pos, &p2_obj->pos);
    m.y = cam->pos.y;
    const f32 r = dist_xz_to_xz(&cam->pos, &m);
    // Adding pi turns the bearing from camera to midpoint into the one from midpoint to camera, so
    // the orbit starts where the camera already stands.
    f32 theta = kQxPi + std::atan2(m.x - cam->pos.x, m.z - cam->pos.z);
    camera_mode = 6;
    set_game_speed(0.0f);
    constexpr f32 kTurn = kQxTwoPi / f32(kOrbitTicks);
    for (s32 i = 0; i < kOrbitTicks; ++i) {
        if ((cam = cam_object())) {
            const RwV3d out = {0.0f, 0.0f, r};
            RwV3d off;
            rotate_xz(&off, &out, theta);
            cam->pos = {m.x + off.x, m.y, m.z + off.z};
        }
        qxproc_sleep(1.0f);
        theta -= kTurn;
        // The yaw turns by the same step as the orbit, which keeps the fighters at the same place
        // in the view all the way round.
        if ((cam = cam_object())) cam->ang.y -= kTurn;
    }
    camera_mode = 1;
    for (s32 i = 0; i < kRampTicks; ++i) {
        // Climbs from 0 to 29/30 in even steps, after which the saved speed takes over.
        set_game_speed(f32(i) / f32(kRampTicks));
        qxproc_sleep(1.0f);
    }
    set_game_speed(speed);
    return -1.0f;
}

qxproc* run_camera_script(const cmo* script, u32 function) {
    qxhdr* h = nullptr;
    qxproc* p = create_qxproc_generic_bigstack(PID_CAMERA_SCRIPT, PRIORITY_CAMERA_SCRIPT,
                                               p_run_camera_script,
                                               sizeof(qxpdata_camscript), &h);
    if (!p || !h) return nullptr;
    auto* d = reinterpret_cast<qxpdata_camscript*>(h);
    d->script = script;
    d->function = function;
    p->prewake = camscript_prewake;
    p->postsleep = camscript_postsleep;
    // Settings and interpreter are reset before the camera program is switched, so nothing from an
    // earlier script carries over.
    init_scripted_camera();
    init_cmdscript(&global_script_interpreter);
    switch_camera_program(p_scripted_camera);
    return p;
}

f32 p_run_camera_script() {
    const auto* d = reinterpret_cast<const qxpdata_camscript*>(apdata);
    if (d) cmdscript_execute(d->script, d->function);
    // Once the script ends the settings are cleared, which leaves the camera standing still. The
    // process then sleeps on and does not return.
    init_scripted_camera();
    for (;;)
        qxproc_sleep(60.0f);
}

// Together with camscript_postsleep this makes the shared interpreter the active one only while
// the script's process has its turn.
void camscript_prewake(qxproc*) {
    active_cmdscript = &global_script_interpreter;
}

void camscript_postsleep(qxproc*) {
    active_cmdscript = nullptr;
}
