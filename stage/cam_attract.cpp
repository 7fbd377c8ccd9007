// The attract camera: in a demo fight the camera cuts every four to ten seconds between a
// widening sweep, the fight camera, a chase behind one fighter and a fly-by along the fight
// axis.
#include "fight/constrain.h"
#include "kernel/gxMath.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "rig/plyr.h"
#include "stage/bgnd.h"
#include "stage/cam.h"
#include "stage/cam_local.h"

#include <cmath>

namespace {

// Style numbers are row indices into attract_cam_setup_table, so reordering its rows means
// changing these too.
constexpr s32 kStyleSweep = 0;
constexpr s32 kStyleGamecam = 1;
// Radians taken off the sweep's yaw after aiming, which leaves the look target about 8.6 degrees
// off the middle of the view.
constexpr f32 kSweepYaw = 0.15f;
constexpr f32 kCentreHeight = 1.55f;

attract_cam_data g_attract = {};
// Set when the program starts and not cleared when it ends, so attract_camera_state goes on
// returning the last state afterwards.
bool g_attract_ran = false;

// The angles that aim from q at p: the kernel's elevation and yaw, the pitch negated so that a
// point below gives a downward (positive) pitch.
RwV3d aim(const RwV3d& p, const RwV3d& q) {
    RwV3d v, a;
    v3_sub_v3(&v, &p, &q);
    v3_to_xy_ang(&a, &v);
    return {-a.x, a.y, 0.0f};
}

void aim_for_style(attract_cam_data* d, const RwV3d& from) {
    d->angles = aim(d->look_target, from);
    if (d->style == kStyleSweep) d->angles.y -= kSweepYaw;
}

// Leaves out untouched when either fighter is missing, so callers that ignore the result keep the
// point from an earlier tick.
bool fighters_midpoint(RwV3d* out) {
    if (!p1_obj || !p2_obj) return false;
    midpoint_v3(out, &p1_obj->pos, &p2_obj->pos);
    return true;
}

f32 clampf(f32 v, f32 lo, f32 hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

f32 ground_distance_from_centre(const RwV3d& p) {
    return std::sqrt(p.x * p.x + p.z * p.z);
}

void put_camera(attract_cam_data* d) {
    if (!d->camera) return;
    d->camera->pos = d->destination;
    d->camera->ang = d->angles;
}

void call(attract_cam_fn fn, attract_cam_data* d) {
    if (fn) fn(d);
}

} // namespace

const attract_cam_setup attract_cam_setup_table[NUM_ATTRACT_CAM_STYLES] = {
    {attract_setup_radial_sweep, attract_update_radial_sweep, attract_default_move,
     attract_default_glitch_move},
    {attract_setup_gamecam, nullptr, attract_move_gamecam, attract_glitch_move_gamecam},
    {attract_setup_chase_cam, attract_update_chase_cam, attract_default_move,
     attract_default_glitch_move},
    {attract_setup_flyby, attract_update_flyby, attract_move_flyby, attract_default_glitch_move},
    {attract_setup_default, attract_update_overhead_view, attract_default_move,
     attract_default_glitch_move},
};

const attract_cam_data* attract_camera_state() {
    return g_attract_ran ? &g_attract : nullptr;
}

// Each tick runs the style's update, which computes destination and look target, and then its
// move, which applies them to the camera. A cut runs setup first, because the update builds on the
// values that setup leaves.
f32 p_attract_camera() {
    attract_cam_data* d = &g_attract;
    *d = {};
    g_attract_ran = true;
    d->camera = cam_object();
    d->ticks_left = 0;
    d->style = -1;
    intro_finished = 1;
    if (!d->camera) return -1.0f;
    bool first_tick = false;
    for (;;) {
        // Fetched again every tick, since the camera object may have gone while the process slept.
        d->camera = cam_object();
        if (!d->camera) return -1.0f;
        // The count includes this tick: a draw of 100 gives 340 ticks, and the decrement at the
        // bottom reaches 0 on the 340th, so the next pass cuts.
        if (d->ticks_left == 0) {
            d->ticks_left = s32(randu0(360)) + 240;
            first_tick = true;
            // The style of -1 set at the start makes the first shot the fight camera; later cuts
            // draw at random.
            if (d->style < 0) {
                d->style = kStyleGamecam;
            } else {
                s32 next;
                // Redrawn until it differs from the running style, so each cut changes the shot.
                // The draw covers the first four rows only, not the overhead view in the fifth.
                do
                    next = s32(randu0(4));
                while (next == d->style);
                d->style = next;
            }
            call(attract_cam_setup_table[d->style].setup, d);
        }
        const attract_cam_setup& row = attract_cam_setup_table[d->style];
        call(row.update, d);
        // On the first tick of a shot the camera jumps into place; easing there would show it
        // travelling over from the previous shot.
        call(first_tick ? row.glitch_move : row.move, d);
        first_tick = false;
        --d->ticks_left;
        qxproc_sleep(1.0f);
    }
}

// Aims from where the camera stands, not from the destination, so the fighters stay in view while
// the position is still catching up.
void attract_default_move(attract_cam_data* d) {
    if (!d->camera) return;
    aim_for_style(d, d->camera->pos);
    move_to_game_position(&d->destination, d->move_rate);
    rotate_to_game_angle(&d->angles, d->turn_rate);
}

// Aims from the destination because the camera is put exactly there in the same call.
void attract_default_glitch_move(attract_cam_data* d) {
    aim_for_style(d, d->destination);
    put_camera(d);
}

void attract_setup_radial_sweep(attract_cam_data* d) {
    d->sweep_rate = 0.005f;
    d->sweep_radius = 3.0f;
    d->sweep_angle = 0.0f;
    d->sweep_height = 2.0f;
    d->move_rate = 0.025f;
    d->turn_rate = 0.05f;
    // scratch belongs to the running style: here it holds the smoothed look target, in the fly-by
    // the step per tick.
    fighters_midpoint(&d->scratch);
}

void attract_update_radial_sweep(attract_cam_data* d) {
    fighters_midpoint(&d->look_target);
    // Averaging the new midpoint with the last look target smooths sudden moves: if the midpoint
    // jumps from x = 0 to 2, the target goes 1, 1.5, 1.75 and so on.
    v3_add_v3(&d->look_target, &d->scratch, &d->look_target);
    v3_x_v(&d->look_target, &d->look_target, 0.5f);
    d->look_target.y = kCentreHeight;
    d->scratch = d->look_target;
    // Rate, radius and height grow until they hit their upper bounds: the rate reaches 0.01 after
    // about 5 ticks, the radius 7.0 after 134 and the height 4.0 after about 200.
    d->sweep_rate = clampf(d->sweep_rate + 0.001f, 0.005f, 0.01f);
    d->sweep_radius = clampf(d->sweep_radius + 0.03f, 2.6f, 7.0f);
    d->sweep_height = clampf(d->sweep_height + 0.01f, 0.5f, 4.0f);
    d->sweep_angle += d->sweep_rate;
    f32 c, s;
    gxMathCosSin(&c, &s, d->sweep_angle);
    d->destination = {d->look_target.x + d->sweep_radius * c, d->sweep_height,
                      d->look_target.z + d->sweep_radius * s};
}

void attract_setup_gamecam(attract_cam_data*) {
    force_midpoint_calculation_update = 1;
}

void attract_move_gamecam(attract_cam_data*) {
    adj_cam_pos();
}

void attract_glitch_move_gamecam(attract_cam_data* d) {
    get_play_camera_position(&d->destination);
    get_play_camera_target(&d->look_target);
    d->angles = aim(d->look_target, d->destination);
    put_camera(d);
}

void attract_setup_chase_cam(attract_cam_data* d) {
    d->move_rate = 0.2f;
    d->turn_rate = 0.2f;
    d->chased = randu0(2) == 0 ? p1_obj : p2_obj;
}

void attract_update_chase_cam(attract_cam_data* d) {
    if (fighters_midpoint(&d->look_target)) d->look_target.y += 0.5f;
    const qxobj* f = d->chased;
    if (!f) return;
    RwV3d u;
    // An angle of 2.6 radians, about 149 degrees, from the fighter's facing puts the camera behind
    // and to one side, not straight behind as pi would.
    uv_from_angle_y(&u, 2.6f + f->ang.y);
    d->destination = {f->pos.x + 2.0f * u.x, 2.0f, f->pos.z + 2.0f * u.z};
}

void attract_setup_flyby(attract_cam_data* d) {
    if (!p1_obj) return;
    f32 m = 2.0f + frand(3.0f);
    // The sign is chosen so that the offset leads from player one back toward the arena centre
    // line and not farther out.
    if (v3_dot_v3(&p1_obj->pos, &tightrope_perp_uv) > 0.0f) m = -m;
    RwV3d start;
    v3_add_v3_scaled(&start, &p1_obj->pos, &tightrope_perp_uv, m);
    start.y = 2.5f;
    const RwV3d back = {-tightrope_uv.x, -tightrope_uv.y, -tightrope_uv.z};
    // Measures the run to the arena edge both ways along the fight axis and starts at the farther
    // end. With t1 = 12 and t2 = 6 the camera starts 12 units along the axis and flies back 0.1 a
    // tick.
    const f32 t1 = xz_ray_circle_intersection_dist(&start, &tightrope_uv, arena_radius);
    const f32 t2 = xz_ray_circle_intersection_dist(&start, &back, arena_radius);
    RwV3d dir;
    if (t1 > t2)
        v3_x_v(&dir, &tightrope_uv, t1);
    else
        v3_x_v(&dir, &back, t2);
    v3_add_v3(&d->destination, &start, &dir);
    normalize_v3(&dir); // zero stays zero: a start outside the arena stands still
    v3_x_v(&d->scratch, &dir, -0.1f);
    d->move_rate = 0.1f;
    d->turn_rate = 0.2f;
}

void attract_update_flyby(attract_cam_data* d) {
    if (fighters_midpoint(&d->look_target)) d->look_target.y = kCentreHeight;
    v3_add_v3(&d->destination, &d->destination, &d->scratch);
    // The margin of 2 keeps a start on the arena edge from ending the shot at once. Setting 1
    // rather than 0 matters: the loop's decrement then brings it to 0 and the next tick cuts.
    if (ground_distance_from_centre(d->destination) >= arena_radius + 2.0f) d->ticks_left = 1;
}

// The position is set directly, since the destination already advances in small even steps; only
// the turn is eased.
void attract_move_flyby(attract_cam_data* d) {
    if (!d->camera) return;
    d->angles = aim(d->look_target, d->camera->pos);
    d->camera->pos = d->destination;
    rotate_to_game_angle(&d->angles, d->turn_rate);
}

void attract_setup_default(attract_cam_data* d) {
    d->move_rate = 0.025f;
    d->turn_rate = 0.05f;
}

void attract_update_overhead_view(attract_cam_data* d) {
    fighters_midpoint(&d->look_target);
    // The camera comes down as the fighters leave the centre: 5.0 high at distance 0, 3.5 at
    // distance 5. The x of 0.5 avoids a vertical view line when they meet at the centre.
    d->destination = {0.5f, 5.0f - 0.3f * ground_distance_from_centre(d->look_target), 0.0f};
}
