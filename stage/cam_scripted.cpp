// The scripted camera: the settings camera scripts write, and the camera program that moves
// and turns the camera by them every tick.
#include "kernel/gxMath.h"
#include "kernel/main.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "stage/cam.h"
#include "stage/cam_local.h"

#include <cmath>

// The array p has no fixed meaning. Movement mode 1 reads p[0] to p[8] as a sweep, mode 3 takes
// distance and angle from p[1] and p[2], and mode 5 keeps a centre in p[0] to p[2], an arm in p[3]
// to p[5] and a step in p[7]. Each set-up function overwrites what another left there, so a script
// must call the one that fits the mode it selects.
scripted_camera_data_t scripted_camera_data = {};

namespace {

// The speed camera_pause_player found; 0 when no pause holds.
f32 g_paused_speed = 0.0f;

// Lets one script serve both sides of the fight: with side set, 0.5 becomes about 5.78, the same
// turn the other way. The side must therefore be chosen before any set-up that mirrors.
f32 mirrored(f32 angle) {
    return scripted_camera_data.side ? norm_angle(kQxTwoPi - angle) : angle;
}

// v turned by a about the vertical axis, y kept.
RwV3d turned(const RwV3d& v, f32 a) {
    RwV3d out;
    rotate_xz(&out, &v, a);
    out.y = v.y;
    return out;
}

// The next value of a swinging parameter: value += step, clamped to [lo, hi] with the step
// reversed at either bound.
void swing(f32* value, f32* step, f32 lo, f32 hi) {
    *value += *step;
    // With bounds 2 and 3 and a step of 0.3, a value of 2.9 becomes 3.0 and the step -0.3, so the
    // next value is 2.7.
    if (*value >= hi) {
        *value = hi;
        *step = -*step;
    } else if (*value <= lo) {
        *value = lo;
        *step = -*step;
    }
}

// The destination by movement mode; false when the mode's focus is missing (the step is
// skipped this tick).
bool movement_destination(RwV3d* dest) {
    scripted_camera_data_t& d = scripted_camera_data;
    const qxobj* f = d.movement_focus;
    // An absolute height in every mode that uses it: the focus's own y is not added, so a jump
    // does not lift the camera.
    const f32 h = d.movement_offset.y;
    switch (d.movement_mode) {
    // Orbit with two swings: p[0], the turn per tick, moves between p[3] and p[4] by p[5]; p[1],
    // the distance, moves between p[7] and p[8] by p[6]. p[2] adds up the turn and is the current
    // angle.
    case 1: {
        if (!f) return false;
        swing(&d.p[0], &d.p[5], d.p[3], d.p[4]);
        swing(&d.p[1], &d.p[6], d.p[7], d.p[8]);
        d.p[2] += d.p[0];
        f32 c, s;
        gxMathCosSin(&c, &s, d.p[2]);
        *dest = {f->pos.x + d.p[1] * c, h, f->pos.z + d.p[1] * s};
        return true;
    }
    case 2:
        if (!f) return false;
        *dest = {f->pos.x + d.movement_offset.x, h, f->pos.z + d.movement_offset.z};
        return true;
    // Needs the direction that camera_special_function(0) stores; while it is still zero the
    // camera lands right above or below the focus.
    case 3: {
        if (!f) return false;
        const RwV3d v = turned(d.fight_direction, d.p[2]);
        *dest = {f->pos.x + v.x * d.p[1], h, f->pos.z + v.z * d.p[1]};
        return true;
    }
    case 4:
        *dest = d.movement_offset;
        return true;
    // Turns the arm by p[7] each tick and stores it back, so the rotation accumulates. The focus
    // must exist but its position is not read: the centre stays where camera_setup_simple_rotation
    // found it.
    case 5: {
        if (!f) return false;
        const RwV3d off = turned({d.p[3], d.p[4], d.p[5]}, d.p[7]);
        d.p[3] = off.x;
        d.p[4] = off.y;
        d.p[5] = off.z;
        *dest = {d.p[0] + off.x, h, d.p[2] + off.z};
        return true;
    }
    default:
        return true;
    }
}

// The look target (or, in look mode 4, the target angles); false when the mode cannot be
// served this tick.
bool look_target(RwV3d* target, qxobj* cam) {
    const scripted_camera_data_t& d = scripted_camera_data;
    const qxobj* l = d.lookat_focus;
    switch (d.look_mode) {
    case 1:
        if (!l) return false;
        *target = {l->pos.x, d.lookat_offset.y, l->pos.z};
        return true;
    case 2:
        if (!l) return false;
        *target = {l->pos.x + d.lookat_offset.x, d.lookat_offset.y, l->pos.z + d.lookat_offset.z};
        return true;
    case 3: {
        const qxobj* a = camera_get_attacker();
        const qxobj* v = camera_get_victim();
        if (!a || !v) return false;
        midpoint_v3(target, &a->pos, &v->pos);
        target->y = d.lookat_offset.y;
        return true;
    }
    // The target holds angles here, not a point, with the yaw measured from the stored bearing of
    // the fight.
    case 4:
        *target = {d.lookat_offset.x, d.fight_bearing + d.lookat_offset.y, 0.0f};
        return true;
    // Turns the camera itself by the same p[7] that movement mode 5 turns its arm by, so the view
    // keeps pace with the orbit. The target is left alone.
    case 5:
        if (cam) cam->ang.y += d.p[7];
        return true;
    default:
        return true;
    }
}

} // namespace

void camera_set_movement_mode(s32 mode) {
    scripted_camera_data.movement_mode = u32(mode);
}
void camera_set_look_mode(s32 mode) {
    scripted_camera_data.look_mode = u32(mode);
}
void camera_set_movement_offset(f32 x, f32 y, f32 z) {
    scripted_camera_data.movement_offset = {x, y, z};
}
void camera_set_lookat_offset(f32 x, f32 y, f32 z) {
    scripted_camera_data.lookat_offset = {x, y, z};
}
void camera_set_glitch_flag() {
    scripted_camera_data.glitch = 1;
}
void camera_set_rotation_rate(f32 rate) {
    scripted_camera_data.rotation_rate = rate;
}
void camera_set_movement_rate(f32 rate) {
    scripted_camera_data.movement_rate = rate;
}
void camera_set_movement_focus(qxobj* obj) {
    scripted_camera_data.movement_focus = obj;
}
void camera_set_lookat_focus(qxobj* obj) {
    scripted_camera_data.lookat_focus = obj;
}

// Fills the values for movement mode 3.
void camera_setup_radial_position(f32 distance, f32 angle, f32 height) {
    scripted_camera_data.p[1] = distance;
    scripted_camera_data.p[2] = mirrored(angle);
    scripted_camera_data.movement_offset.y = height;
}

void camera_setup_radial_sweep(f32 rate_min, f32 rate_max, f32 rate_step, f32 distance_step,
                               f32 distance_min, f32 distance_max, f32 rate, f32 distance,
                               f32 angle) {
    f32* p = scripted_camera_data.p;
    // A negative angle is a request to begin at the camera's present yaw, so a real starting angle
    // must be given as zero or more.
    if (angle < 0.0f) {
        const qxobj* cam = cam_object();
        angle = cam ? cam->ang.y : 0.0f;
    }
    p[0] = rate;
    p[1] = distance;
    p[2] = angle;
    p[3] = rate_min;
    p[4] = rate_max;
    p[5] = rate_step;
    p[6] = distance_step;
    p[7] = distance_min;
    p[8] = distance_max;
}

// Fills the angles for look mode 4.
void camera_setup_tightrope_angle_offset(f32 pitch, f32 yaw_offset) {
    scripted_camera_data.lookat_offset.x = pitch;
    scripted_camera_data.lookat_offset.y = mirrored(yaw_offset);
}

// Spreads the angle over the frames: 3.0 over 60 at game speed 1 is 0.05 a tick, at speed 1.2 it
// is 0.06. Both focuses must be set beforehand, because their positions are read only once, here.
void camera_setup_simple_rotation(s32 frames, f32 angle) {
    scripted_camera_data_t& d = scripted_camera_data;
    // Keeps the division below from meeting zero.
    if (frames < 1) frames = 1;
    d.p[7] = angle * game_speed / f32(frames);
    if (d.side) d.p[7] = -d.p[7];
    const qxobj* cam = cam_object();
    const qxobj* focus = d.movement_focus;
    const qxobj* look = d.lookat_focus;
    // The arm's length is the camera's ground distance to the movement focus, while its centre is
    // the look focus. Without a camera or movement focus the length is 0 and the camera would sit
    // at the centre.
    d.p[8] = cam && focus ? dist_xz_to_xz(&cam->pos, &focus->pos) : 0.0f;
    if (look) {
        d.p[0] = look->pos.x;
        d.p[1] = look->pos.y;
        d.p[2] = look->pos.z;
    }
    RwV3d u = {};
    if (cam && look) xz_unit_vector(&u, &look->pos, &cam->pos);
    d.p[3] = u.x * d.p[8];
    d.p[4] = 0.0f;
    d.p[5] = u.z * d.p[8];
}

void camera_special_function(s32 code) {
    scripted_camera_data_t& d = scripted_camera_data;
    qxobj* cam = cam_object();
    switch (code) {
    // Records the line of the fight once, for the modes and set-ups that depend on it. If either
    // fighter is missing, the earlier values stay.
    case 0: {
        const qxobj* a = camera_get_attacker();
        const qxobj* v = camera_get_victim();
        if (!a || !v) return;
        d.side = is_a_to_the_right_of_b(&v->pos, &a->pos) ? 1 : 0;
        xz_unit_vector(&d.fight_direction, &a->pos, &v->pos);
        // With x as the first argument the bearing counts from the z axis: a direction of (1, 0,
        // 0) gives pi / 2.
        d.fight_bearing = norm_angle(std::atan2(d.fight_direction.x, d.fight_direction.z));
        return;
    }
    case 1:
        d.side = 0;
        return;
    // Sets off toward the focus at a speed in proportion to the gap: 4 units away at a rate of
    // 0.05 gives 0.2. It is computed once and stays until code 3 clears it.
    case 2:
        if (!cam || !d.movement_focus) return;
        v3_sub_v3(&cam->vel, &d.movement_focus->pos, &cam->pos);
        v3_x_v(&cam->vel, &cam->vel, d.movement_rate);
        return;
    case 3:
        if (cam) cam->vel = {};
        return;
    // Cuts to the fight camera's view, with the camera off for one tick around the change. It
    // sleeps, so it must be called from within a process.
    case 4: {
        RwV3d pos = cam ? cam->pos : RwV3d{}, look = {};
        get_play_camera_position(&pos);
        get_play_camera_target(&look);
        set_camera_position(&pos);
        look_at_target(&look);
        if (cam) update_qxobj(cam);
        turn_camera_off();
        qxproc_sleep(1.0f);
        turn_camera_on();
        return;
    }
    default:
        return;
    }
}

void camera_pause_player() {
    // A second pause finds the speed already 0 and must not overwrite the speed to return to.
    if (game_speed != 0.0f) g_paused_speed = game_speed;
    set_game_speed(0.0f);
}

// Without a pause to undo, the display's own speed (1.2 at 50 Hz).
void camera_unpause_player() {
    if (g_paused_speed != 0.0f)
        set_game_speed(g_paused_speed);
    else
        reset_game_speed();
    g_paused_speed = 0.0f;
}

qxobj* camera_get_victim() {
    const qxpdata_camera* r = cam_record();
    return r ? r->victim : nullptr;
}
void camera_set_victim(qxobj* obj) {
    if (qxpdata_camera* r = cam_record()) r->victim = obj;
}
qxobj* camera_get_attacker() {
    const qxpdata_camera* r = cam_record();
    return r ? r->attacker : nullptr;
}
void camera_set_attacker(qxobj* obj) {
    if (qxpdata_camera* r = cam_record()) r->attacker = obj;
}

// (b - a) x up = (-(b - a).z, 0, (b - a).x) in the ground plane.
s32 is_a_to_the_right_of_b(const RwV3d* a, const RwV3d* b) {
    const f32 dx = b->x - a->x, dz = b->z - a->z;
    // With the camera facing +z, a at the origin and b at x = 1, the sum is 1 and the result 1.
    // Two points in line with the view give 0.
    return -dz * cam_forward_uv.x + dx * cam_forward_uv.z > 0.0f ? 1 : 0;
}

// Leaves both modes at 0, in which p_scripted_camera neither moves nor turns the camera.
void init_scripted_camera() {
    scripted_camera_data = {};
    reset_camera_paths();
}

f32 p_scripted_camera() {
    cam_pos_offset = cam_ang_offset = {};
    // Kept outside the loop so that a tick without a movement focus still aims from the last
    // destination.
    RwV3d dest = {}, target = {};
    for (;;) {
        scripted_camera_data_t& d = scripted_camera_data;
        qxobj* cam = cam_object();
        if (cam) {
            // Shake comes off before the easing and goes back on after it, or the easing would
            // work from a shaken position.
            remove_camera_offsets(cam);
            const bool moves = movement_destination(&dest);
            const bool looks = look_target(&target, cam);
            // Mode 0 reports success without writing a destination, so it has to be excluded here.
            if (moves && d.movement_mode != 0) {
                if (d.glitch)
                    cam->pos = dest;
                else
                    move_to_game_position(&dest, d.movement_rate);
            }
            // Mode 5 has already turned the camera inside look_target.
            if (looks && d.look_mode != 0 && d.look_mode != 5) {
                if (d.look_mode == 4) {
                    if (d.glitch)
                        cam->ang = target;
                    else
                        rotate_to_game_angle(&target, d.rotation_rate);
                } else if (d.glitch) {
                    look_at_target(&target);
                } else {
                    RwV3d v, a;
                    // Measured from the destination, not the camera, so the turn heads for the
                    // angles that will be right on arrival.
                    v3_sub_v3(&v, &target, &dest);
                    v3_to_xy_ang(&a, &v);
                    a.x = -a.x;
                    rotate_to_game_angle(&a, d.rotation_rate);
                }
            }
            add_camera_offsets(cam);
            // A cut lasts one tick and is used up even if the focus was missing; with no camera
            // object it waits.
            d.glitch = 0;
            update_qxobj(cam);
        }
        qxproc_sleep(1.0f);
    }
}
