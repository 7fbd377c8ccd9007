/*
 * Places the fight's camera and runs the scripted shots that take its place. init_camera builds
 * the camera, its scene object and one process; p_camera_proc frames both fighters there until
 * another program is put into that process. A shot moves the scene object through the straight or
 * orbit mover, sleeping a tick between steps, and most shots set a done flag at their end. Each
 * mover keeps its state in one shared record, so a path left halfway must be reset before the next
 * one starts.
 */
#include "stage/cam.h"
#include "stage/cam_local.h"

#include "fight/collision.h"
#include "fight/constrain.h"
#include "fight/fight_styles.h"
#include "fight/game.h"
#include "frontend/lirvaskek.h"
#include "kernel/gxMath.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "kernel/switch.h"
#include "kernel/utils.h"
#include "platform/kit3d/RpWorld.h"
#include "platform/kit3d/RwEngine.h"
#include "platform/os/CRand.h"
#include "render/display.h"
#include "render/image.h"
#include "rig/anim_proc.h"
#include "rig/bone_hierarchy.h"
#include "rig/plyr.h"
#include "stage/bgnd.h"

#include <cmath>

// The table's address doubles as the record's type tag: cam_record compares it before it casts a
// process's data to qxpdata_camera.
const qxvtbl vtbl_qxpdata_camera = {not_qxproc, is_qxpdata, not_qxsobj, not_qxmaterial,
                                    vdestroy_qxpdata_camera};

// Non-null means the camera has been built; init_camera then returns 0 without building another.
RwCamera* Camera = nullptr;
// The checked reference behind cam_object. Code that sleeps should ask cam_object again rather
// than keep camera_obj, since the object can be destroyed in between.
qxitem camera_item = {};
qxobj* camera_obj = nullptr;
RwMatrix* camera_mat = nullptr;
qxproc* camera_proc = nullptr;
qxpdata_camera* camera_pdata = nullptr;
s32 camera_mode = 0;

// The view axes are copies of the frame's matrix made by calc_frustum_vars, so they lag behind a
// pose set since that call.
RwV3d cam_right_uv = {1.0f, 0.0f, 0.0f};
RwV3d cam_up_uv = {0.0f, 1.0f, 0.0f};
RwV3d cam_forward_uv = {0.0f, 0.0f, 1.0f};
// A point p lies inside a side plane when the dot product of normal and p is at most the plane's
// distance, because the normals point out of the view.
RwV3d left_frustum_plane_normal = {};
f32 left_frustum_plane_dist = 0.0f;
RwV3d right_frustum_plane_normal = {};
f32 right_frustum_plane_dist = 0.0f;
RwV3d left_frustum_vector = {};
RwV3d right_frustum_vector = {};
f32 cam_fov = 0.0f;
// The cotangent of half the horizontal view angle: how far back the camera must stand for each
// unit of half-width. It stays 0 until calc_frustum_vars has run.
f32 field_of_view_ratio = 0.0f;

// The offsets wanted now; shake_camera's process writes the angle's x. The old_ pair remembers
// what is already mixed into the camera's pose, so that exactly this much can be taken out again.
RwV3d cam_pos_offset = {};
RwV3d cam_ang_offset = {};
RwV3d old_cam_pos_offset = {};
RwV3d old_cam_ang_offset = {};

// The distance chosen at the last reframing. adj_cam_pos compares new distances with it, so it
// acts as the memory that stops small changes from moving the camera.
f32 last_camera_distance = 2.6f;
// Asks adj_cam_pos for one reframing although both fighters stand still. It stays set until a
// reframing really takes place.
s32 force_midpoint_calculation_update = 0;
RwV3d midpoint = {0.0f, 1.55f, 0.0f};
RwV3d cam_unit_vector = {0.0f, 0.0f, 1.0f};
RwV3d camera_target_angle = {};
RwV3d camera_target_pos = {};
RwV3d midpoint_to_cam_vector = {};

// Flags polled by other code while the camera process runs a shot: a shot clears its flag at the
// start and sets it at the end.
s32 intro_finished = 0;
s32 killing_blow_cam_done = 0;
s32 end_round_cam_done = 0;

f32 camera_height = 0.0f;
f32 camera_speed = 0.0f;
f32 cam_rot_speed = 0.0f;

void vdestroy_qxpdata_camera(qxhdr* record) {
    // The instance number is cleared before the memory is given back, as the record may not be
    // touched after free_mem.
    record->instance = 0;
    free_mem(record);
}

namespace {

constexpr f32 kNearest = 2.6f;
constexpr f32 kFarthest = 7.5f;
constexpr f32 kHeight = 1.55f;
constexpr f32 kPitch = 0.1f;

// camera_proc can outlive its process (the screen change destroys every process): it is used
// only while this reference holds.
qxitem g_camera_proc_item = {};

struct qxpdata_shake {
    qxhdr header;
    s32 count;
    f32 amplitude;
};

} // namespace

qxobj* cam_object() {
    return reinterpret_cast<qxobj*>(qxitem_get(&camera_item));
}

qxpdata_camera* cam_record() {
    // The record is looked up anew at each call and camera_pdata is refreshed with the result, so
    // it becomes null once the process is gone or carries another kind of data. Callers must
    // handle null.
    qxproc* p = reinterpret_cast<qxproc*>(qxitem_get(&g_camera_proc_item));
    qxhdr* h = p ? pdata_of_proc(p) : nullptr;
    camera_pdata =
        h && h->vtbl == &vtbl_qxpdata_camera ? reinterpret_cast<qxpdata_camera*>(h) : nullptr;
    return camera_pdata;
}

namespace {

void destroy_raster(RwRaster* raster) {
    if (!raster) return;
    // The parent has to be read before the raster is destroyed. A raster that is its own parent is
    // destroyed once, not twice.
    RwRaster* parent = RwRasterGetParent(raster);
    RwRasterDestroy(raster);
    if (parent && parent != raster) RwRasterDestroy(parent);
}

// Lengths with the table square root, unit vectors with the fast inverse square root.
f32 path_length(const RwV3d& v) {
    return tsqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// The vector must not be zero, since its length is divided out.
RwV3d path_unit(const RwV3d& v) {
    const f32 k = fisqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x * k, v.y * k, v.z * k};
}

// Adds or takes off one full turn at most, enough for the difference of two angles that each lie
// within -pi to pi. For example -3.5 becomes about 2.78, so a turn takes the short way round.
f32 wrap_once(f32 a) {
    if (a < -kQxPi) return a + kQxTwoPi;
    if (a > kQxPi) return a - kQxTwoPi;
    return a;
}

// The extra distance kept for the fighter's active style.
f32 style_reach(const qxpdata_plyr* record) {
    // A missing fighter counts as style 0, and a style number outside the table falls back to row
    // 0, so the index stays in range.
    const u32 style = record ? active_style_slot_of(record)->style : 0;
    return fstyle_table[style < NUM_FSTYLES ? style : 0].camera_reach;
}

// The fight camera's distance for a half-width, clamped to the nearest and farthest distance.
f32 framing_distance(f32 half) {
    // With a ratio of 1.28, a half-width of 1 gives 2.31 and is raised to 2.6, a half-width of 2
    // gives 3.63, and a half-width of 5 gives 7.58 and is cut to 7.5.
    f32 d = 1.03f * (0.75f + half) * field_of_view_ratio;
    // Written as a negated comparison so that a distance that is not a number also ends up at the
    // nearest one.
    if (!(d >= kNearest)) d = kNearest;
    if (d > kFarthest) d = kFarthest;
    return d;
}

// The fight camera's height and pitch at distance d: absolute, rising beyond 3.9.
void framing_height_pitch(f32 d, f32* y, f32* pitch) {
    if (d < 3.9f) {
        *y = kHeight;
        *pitch = kPitch;
        return;
    }
    // k runs from 0 at distance 3.9 to 1 at 7.5, the farthest distance, so there is no jump at
    // 3.9. At 5.7 k is 0.5, which gives a pitch of 0.25 and a height of about 2.71; at 7.5 they
    // are 0.4 and 3.875.
    const f32 k = (d - 3.9f) / 3.6f;
    *pitch = kPitch * (1.0f + 3.0f * k);
    *y = kHeight * (1.0f + 1.5f * k);
}

// The ground covered while a speed changes by one increment a tick, starting with the full speed.
// A speed of 0.05 with an increment of -0.01 over 3 ticks gives 0.05 + 0.04 + 0.03 = 0.12. The
// movers use it to find where slowing down must begin.
f32 sum_of_blend(f32 desired, f32 increment, u32 ticks) {
    f32 s = 0.0f;
    for (u32 i = 0; i < ticks; ++i)
        s += desired + increment * f32(i);
    return s;
}

// Sixty ticks make a second, so 2.5 seconds become 150 ticks.
u32 ticks_of(f32 seconds) {
    return u32(f32_to_s32(60.0f * seconds));
}

// A speed is given unless it is exactly CAM_NO_SPEED (or there is no variable).
bool given(const f32* speed) {
    return speed && *speed != CAM_NO_SPEED;
}

// The share of the ticks used to work out the cruising speed: a fifth of the path is set aside for
// each end that has a speed blend. With 100 ticks and blends at both ends, the distance is divided
// by 60.
f32 divisor_for(const f32* start_speed, const f32* end_speed) {
    const s32 n = s32(given(start_speed)) + s32(given(end_speed));
    return n == 2 ? 0.6f : n == 1 ? 0.8f : 1.0f;
}

// The straight mover's state.
struct straight_path {
    u32 num_ticks;
    f32 desired_speed;
    f32 speed_increment;
    f32 current_speed;
    u32 blending_ticks;
    f32 decelerate_distance;
    f32 final_speed_increment;
    // Set once the slowing phase has begun. From then on, blending_ticks reaching 0 means the path
    // is over.
    s32 decelerating;
    f32 distance_traveled;
    s32 initializing = 1;
    RwV3d unit_vector;
};
straight_path g_move;

// The orbit mover's state. Below kFlatOrbit radians the orbit has no angle to spread radius and
// height over: they then change over the path's ticks, counted in flat_ticks.
struct orbit_path {
    u32 num_ticks;
    f32 desired_speed;
    f32 speed_increment;
    f32 current_speed;
    u32 blending_ticks;
    f32 angle_rotated;
    f32 radius_increment;
    f32 height_increment;
    f32 decelerate_angle;
    f32 final_speed_increment;
    s32 decelerating;
    f32 final_radius;
    f32 initial_radius;
    f32 initial_height;
    s32 initializing = 1;
    // 10 radians is more than any orbit covers. It keeps the closeness test from ending a new
    // orbit before it is planned, even when desired_speed still holds the last orbit's value.
    f32 angle = 10.0f;
    // The camera's horizontal offset from the centre. It is rotated a little further at each step.
    RwV3d swing_vector;
    s32 flat;
    u32 flat_ticks;
};
orbit_path g_orbit;
constexpr f32 kFlatOrbit = 0.001f;

} // namespace

// ---- creation and screen control ----

s32 init_camera() {
    // These three are set again even when the camera already exists; everything below runs once
    // per camera.
    camera_height = kHeight;
    camera_speed = 0.1f;
    cam_rot_speed = 0.05f;
    if (Camera) return 0;
    Camera = CameraCreate(screen_width, screen_height, 1);
    if (!Camera) {
        debug_error_message("Cannot create camera.");
        return 0;
    }
    f32 near_clip = 0.25f, far_clip = 125.0f;
    // A known arena supplies its own clip planes; otherwise 0.25 and 125 stay.
    if (current_bgnd != NO_BGND) bgnd_clip_planes(current_bgnd, &near_clip, &far_clip);
    RwCameraSetNearClipPlane(Camera, near_clip);
    RwCameraSetFarClipPlane(Camera, far_clip);
    RwCameraSetProjection(Camera, rwPERSPECTIVE);
    RwFrame* frame = RwCameraGetFrame(Camera);
    if (qxobj* obj = get_qxobj_frame(OID_CAMERA, frame)) {
        // Both the checked reference and the raw pointers are set here, and CameraDestroy clears
        // both kinds together.
        qxitem_set(&camera_item, &obj->header);
        camera_obj = obj;
        camera_mat = RwFrameGetMatrix(frame);
        insert_fgnd_qxobj(obj);
        // Lets the object be moved by its velocity and spin. Shots that place the camera
        // themselves therefore zero these two first, or it would drift.
        obj->motion_flags |= QXOBJ_VELOCITY | QXOBJ_SPIN;
        update_qxobj(obj);
    }
    CameraSize(Camera, nullptr, gxMathTan(0.6632251f), 1.3333334f);
    qxpdata_camera* data = nullptr;
    camera_proc = create_qxproc_camera(PID_CAMERA, p_camera_proc, &data);
    // The reference is cleared when no process could be made; cam_record and switch_camera_program
    // then do nothing.
    qxitem_set(&g_camera_proc_item, camera_proc ? &camera_proc->header : nullptr);
    if (camera_proc) camera_proc->prewake = prewake_camera;
    if (data) data->rw_camera = Camera;
    camera_pdata = data;
    init_2d_rw();
    camera_mode = 1;
    return 1;
}

RwCamera* CameraCreate(s32 width, s32 height, s32 with_z) {
    RwCamera* camera = RwCameraCreate();
    if (!camera) return nullptr;
    if (RwFrame* frame = RwFrameCreate()) RwCameraSetFrame(camera, frame);
    RwRaster* colour = RwRasterCreate(width, height, 0, rwRASTERTYPECAMERA);
    RwCameraSetRaster(camera, colour);
    RwRaster* z = with_z ? RwRasterCreate(width, height, 0, rwRASTERTYPEZBUFFER) : nullptr;
    RwCameraSetZRaster(camera, z);
    // One test covers the frame and both rasters. Whatever was made is handed to CameraDestroy,
    // which copes with missing pieces. Without with_z a missing z raster is no failure.
    if (!RwCameraGetFrame(camera) || !colour || !RwRasterGetParent(colour) ||
        (with_z && (!z || !RwRasterGetParent(z)))) {
        CameraDestroy(camera);
        return nullptr;
    }
    // The disc-error display draws with these; init_camera sets its own.
    RwCameraSetNearClipPlane(camera, 0.1f);
    RwCameraSetFarClipPlane(camera, 1000.0f);
    return camera;
}

void CameraDestroy(RwCamera* camera) {
    // The references are dropped even when the camera passed in is null, and before any of its
    // pieces are freed, so cam_object and cam_record find nothing from here on.
    if (qxhdr* obj = qxitem_get(&camera_item)) qxhdr_destroy(obj);
    qxitem_clear(&camera_item);
    camera_obj = nullptr;
    camera_mat = nullptr;
    qxitem_clear(&g_camera_proc_item);
    camera_proc = nullptr;
    camera_pdata = nullptr;
    if (!camera) return;
    // The camera leaves its world, then its frame and rasters, before these are destroyed, so that
    // it does not hold pointers to freed pieces.
    if (RpWorld* world = RwCameraGetWorld(camera)) RpWorldRemoveCamera(world, camera);
    if (RwFrame* frame = RwCameraGetFrame(camera)) {
        RwCameraSetFrame(camera, nullptr);
        RwFrameDestroy(frame);
    }
    RwRaster* colour = RwCameraGetRaster(camera);
    RwRaster* z = RwCameraGetZRaster(camera);
    RwCameraSetRaster(camera, nullptr);
    RwCameraSetZRaster(camera, nullptr);
    destroy_raster(colour);
    destroy_raster(z);
    RwCameraDestroy(camera);
}

void CameraSize(RwCamera* camera, const RwRect* rect, f32 view_window, f32 aspect) {
    if (!camera) return;
    RwVideoMode mode = {};
    // In an exclusive video mode the size comes from the mode and the rectangle argument is
    // ignored. Otherwise the rectangle counts, and without one the colour raster's own size.
    const bool exclusive = RwEngineGetVideoModeInfo(&mode, RwEngineGetCurrentVideoMode()) &&
                           (mode.flags & rwVIDEOMODEEXCLUSIVE);
    RwRaster* colour = RwCameraGetRaster(camera);
    RwRect r = {};
    if (exclusive)
        r = {0, 0, mode.width, mode.height};
    else if (rect)
        r = *rect;
    else if (colour)
        r = {0, 0, colour->width, colour->height};
    // An empty rectangle leaves rasters and view window as they were.
    if (r.w < 1 || r.h < 1) return;
    // The longer side gets view_window and the other its share by pixel count: 640 by 480 with
    // 0.78 gives 0.78 by 0.585. In an exclusive mode the given aspect takes the place of the pixel
    // ratio.
    RwV2d window;
    if (exclusive)
        window = {view_window, view_window / aspect};
    else if (r.w > r.h)
        window = {view_window, f32(r.h) * view_window / f32(r.w)};
    else
        window = {f32(r.w) * view_window / f32(r.h), view_window};
    // Both rasters are cut from their parents to the same rectangle, so colour and depth keep
    // matching sizes.
    if (colour) RwRasterSubRaster(colour, RwRasterGetParent(colour), &r);
    if (RwRaster* z = RwCameraGetZRaster(camera)) RwRasterSubRaster(z, RwRasterGetParent(z), &r);
    RwCameraSetViewWindow(camera, &window);
}

qxproc* create_qxproc_camera(u32 pid, qxproc_code program, qxpdata_camera** out) {
    const u8 flags = QXPROC_NEEDS_DATA;
    qxproc* proc = get_qxproc_bigstack(&flags);
    auto* data =
        reinterpret_cast<qxpdata_camera*>(get_qxhdr(&vtbl_qxpdata_camera, sizeof(qxpdata_camera)));
    // The payload starts at zero, so fields such as speed_scale, attacker and victim are 0 until a
    // program sets them.
    if (data) zero_pdata_payload(sizeof(qxpdata_camera), &data->header);
    qxproc* made =
        create_qxproc(PRIORITY_CAMERA, proc, pid, program, data ? &data->header : nullptr);
    // The record is handed out only when the process was made with it; otherwise the caller gets
    // null.
    if (out) *out = made ? data : nullptr;
    return made;
}

void turn_camera_on() {
    if (!Camera) return;
    // A camera already in a world is not added again, so repeated calls are harmless to the
    // world's camera list.
    if (World && !RwCameraGetWorld(Camera)) RpWorldAddCamera(World, Camera);
    turn_display_on();
}

void turn_camera_off() {
    // The reverse order of turn_camera_on: the display stops before the camera leaves its world.
    turn_display_off();
    if (World && Camera && RwCameraGetWorld(Camera))
        RpWorldRemoveCamera(RwCameraGetWorld(Camera), Camera);
}

// ---- the camera process ----

f32 p_camera_proc() {
    // In game states not listed here the camera keeps its pose. Returning 1.0 runs the program
    // again a tick later.
    switch (game_state) {
    case 5:
    case 8:
    case 10:
    case 17:
        adj_cam_pos();
        break;
    case 14:
        if (qxobj* obj = cam_object()) arttool_obj_ctrl_with_pad(obj);
        break;
    default:
        break;
    }
    return 1.0f;
}

// Runs before the process wakes, so a shot that resumes from a sleep reads view axes that match
// the current frame.
void prewake_camera(qxproc*) {
    calc_frustum_vars();
}

// The kit keeps no frustum planes: the two side planes come from the view window. With the
// frame's right axis r, at axis f and the half width w at distance 1, the side edges run along
// f + w r and f - w r; each plane holds its edge and the up axis, its normal pointing out.
void calc_frustum_vars() {
    // Falls back to the camera's own frame when no scene object supplied the matrix.
    const RwMatrix* m = camera_mat;
    if (!m && Camera && RwCameraGetFrame(Camera)) m = RwFrameGetMatrix(RwCameraGetFrame(Camera));
    if (!m || !Camera) return;
    cam_right_uv = m->right;
    cam_up_uv = m->up;
    cam_forward_uv = m->at;
    // The left edge is f + w r, so the frame's right axis points to the left of the picture.
    // get_pan_value has its sign from this too.
    const f32 w = RwCameraGetViewWindow(Camera)->x;
    v3_add_v3_scaled(&left_frustum_plane_normal, &cam_right_uv, &cam_forward_uv, -w);
    normalize_v3(&left_frustum_plane_normal);
    const RwV3d left = {-cam_right_uv.x, -cam_right_uv.y, -cam_right_uv.z};
    v3_add_v3_scaled(&right_frustum_plane_normal, &left, &cam_forward_uv, -w);
    normalize_v3(&right_frustum_plane_normal);
    left_frustum_plane_dist = v3_dot_v3(&left_frustum_plane_normal, &m->pos);
    right_frustum_plane_dist = v3_dot_v3(&right_frustum_plane_normal, &m->pos);
    v3_cross_v3(&left_frustum_vector, &left_frustum_plane_normal, &cam_up_uv);
    v3_cross_v3(&right_frustum_vector, &cam_up_uv, &right_frustum_plane_normal);
    // Rounding can push the dot product of two unit vectors just past 1, where the arc cosine has
    // no value. With w = 1 the edges are at right angles: the product is 0, cam_fov is half pi and
    // the ratio is 1.
    f32 c = v3_dot_v3(&left_frustum_vector, &right_frustum_vector);
    if (c < -1.0f) c = -1.0f;
    if (c > 1.0f) c = 1.0f;
    cam_fov = gxMathArcCos(c);
    field_of_view_ratio = 1.0f / gxMathTan(cam_fov * 0.5f);
}

// ---- framing ----

s32 player_is_stationary(const qxpdata_plyr* record) {
    if (!record) return 0;
    // This state counts as standing whatever animation plays; otherwise the current body animation
    // is compared with the first one of the active style. Missing data counts as moving, which
    // lets adj_cam_pos reframe.
    if (record->state == 0x4200) return 1;
    qxproc* anim_proc = reinterpret_cast<qxproc*>(qxitem_get(&record->body_anim));
    if (!anim_proc) return 0;
    auto* body = reinterpret_cast<const qxpdata_anim*>(first_qxhdr(&anim_proc->data_list));
    if (!body) return 0;
    // A record whose move set was never stepped stands in slot 0, as the fighter's start plays.
    const style_slot* slot = active_style_slot_of(record);
    return body->cur.anim && body->cur.anim == static_cast<const qxa_hdr*>(slot->anims[0]) ? 1 : 0;
}

void get_players_midpoint(RwV3d* out) {
    if (!p1_obj || !p2_obj) return;
    midpoint_v3(out, &p1_obj->pos, &p2_obj->pos);
}

void get_play_camera_target(RwV3d* out) {
    if (!p1_obj || !p2_obj) return;
    get_players_midpoint(out);
    // The height of a point 3 units in front of a camera at 1.55 pitched down by 0.1: 1.55 - 0.301
    // = 1.249.
    out->y = kHeight - 3.0f * gxMathTan(kPitch);
}

// Works out the nearest equivalent of the fight framing straight from the fighters' places,
// without the smoothing or the side choice of adj_cam_pos, so that intros know where to end.
// Without both fighters the output stays untouched.
void get_play_camera_position(RwV3d* out) {
    if (!p1_obj || !p2_obj) return;
    RwV3d v;
    v3_sub_v3(&v, &p1_obj->pos, &p2_obj->pos);
    const f32 s = tsqrt(v3_dot_v3(&v, &v));
    const f32 half = 0.5f * s + style_reach(p1_pdata) + style_reach(p2_pdata);
    RwV3d mid;
    midpoint_v3(&mid, &p1_obj->pos, &p2_obj->pos);
    // Fighters on the same spot have no line between them; k = 0 then puts the camera above their
    // midpoint instead of dividing by zero.
    const f32 k = s > 0.0f ? 1.0f / s : 0.0f;
    // The line between the fighters turned a quarter about the vertical. With p1 at x = -1 and p2
    // at x = 1, v is (-2, 0, 0), k is 0.5 and n is (0, 0, 1), so the camera stands on the +z side.
    const RwV3d n = {v.z * k, 0.0f, -v.x * k};
    const f32 d = framing_distance(half);
    f32 y, pitch;
    framing_height_pitch(d, &y, &pitch);
    *out = {mid.x + n.x * d, y, mid.z + n.z * d};
}

void adj_cam_pos() {
    qxobj* cam = cam_object();
    if (!p1_obj || !p2_obj || camera_mode != 1) return;
    // A zero vector means the line between the fighters has no direction yet, so nothing can be
    // framed from it.
    if (tightrope_uv.x * tightrope_uv.x + tightrope_uv.y * tightrope_uv.y +
            tightrope_uv.z * tightrope_uv.z ==
        0.0f)
        return;
    const f32 sep = std::fabs(last_p1_dist - last_p2_dist);
    // Fighters closer than 0.1225 or both standing still keep the last target, so idle movement
    // does not rock the camera. The steps after this block still run and bring the camera to the
    // old target.
    const bool reframe =
        sep > 0.1225f && (force_midpoint_calculation_update || !player_is_stationary(p1_pdata) ||
                          !player_is_stationary(p2_pdata));
    if (reframe) {
        force_midpoint_calculation_update = 0;
        const f32 half = 0.5f * sep + style_reach(p1_pdata) + style_reach(p2_pdata);
        midpoint_v3(&midpoint, &p1_obj->pos, &p2_obj->pos);
        cam_unit_vector = {-tightrope_perp_uv.x, -tightrope_perp_uv.y, -tightrope_perp_uv.z};
        v3_to_xy_ang(&camera_target_angle, &cam_unit_vector);
        camera_target_angle.y += kQxPi;
        f32 d = framing_distance(half);
        // A short distance that is growing is held at the nearest one until it reaches 3.5. Coming
        // from 2.6, a wish for 3.2 stays at 2.6 and a wish for 3.6 is followed; coming back from
        // 3.6, a wish for 3.2 is taken as it is.
        if (d < 3.5f && last_camera_distance < d) d = kNearest;
        // Changes of less than 0.1 are dropped, so that small steps of the fighters do not make
        // the camera pump in and out.
        if (std::fabs(d - last_camera_distance) < 0.1f) d = last_camera_distance;
        last_camera_distance = d;
        v3_x_v(&midpoint_to_cam_vector, &cam_unit_vector, d);
        v3_add_v3(&camera_target_pos, &midpoint, &midpoint_to_cam_vector);
        framing_height_pitch(d, &camera_target_pos.y, &camera_target_angle.x);
        if (cam) {
            // The same view from the other side of the fighters. Whichever side is nearer to the
            // camera wins, so when the fighters swap places the camera stays put instead of
            // swinging half round them.
            const RwV3d mirror = {midpoint.x - midpoint_to_cam_vector.x, camera_target_pos.y,
                                  midpoint.z - midpoint_to_cam_vector.z};
            if (dist2_xz_to_xz(&cam->pos, &mirror) <
                dist2_xz_to_xz(&cam->pos, &camera_target_pos)) {
                camera_target_pos = mirror;
                camera_target_angle.y += kQxPi;
            }
        }
    }
    // Checked at each call, not just after a reframing. When the target had to move, its angles
    // are worked out again from the midpoint, so the camera still looks at the fighters.
    if (keep_camera_out_of_danger_zones(&camera_target_pos)) {
        v3_sub_v3(&midpoint_to_cam_vector, &camera_target_pos, &midpoint);
        normalize_v3(&midpoint_to_cam_vector);
        oxu_v3_to_xy_ang(&camera_target_angle, &midpoint_to_cam_vector);
        camera_target_angle.y += kQxPi;
    }
    if (!cam) return;
    // The farther the camera, the slower it follows: 0.1 of the rest per tick at distance 2.6,
    // 0.05 at 5.2. At a distance a quick move would sweep more of the scene past.
    const f32 rate = 0.1f / (last_camera_distance / kNearest);
    // The shake is taken out first, the clean pose is eased, then the current shake goes on top.
    // Without this order the easing would work against the shake and offsets would pile up.
    remove_camera_offsets(cam);
    radial_move_to_game_position(&camera_target_pos, &midpoint, rate);
    rotate_to_game_angle(&camera_target_angle, rate);
    add_camera_offsets(cam);
}

// ---- step functions ----

s32 move_to_game_position(const RwV3d* target, f32 rate) {
    qxobj* cam = cam_object();
    if (!cam) return 0;
    if (dist_v3_to_v3(&cam->pos, target) < 0.01f) {
        cam->pos = *target;
        return 1;
    }
    RwV3d d;
    v3_sub_v3(&d, target, &cam->pos);
    v3_x_v_add_v3(&cam->pos, &d, rate);
    return 0;
}

s32 rotate_to_game_angle(const RwV3d* target, f32 rate) {
    qxobj* cam = cam_object();
    if (!cam) return 0;
    RwV3d d;
    v3_sub_v3(&d, target, &cam->ang);
    // Pitch and yaw take the short way round; roll is left unwrapped.
    d.x = wrap_once(d.x);
    d.y = wrap_once(d.y);
    // Close enough counts as done, but unlike move_to_game_position the last small difference is
    // left in place.
    if (length_v3(&d) < 0.01f) return 1;
    v3_x_v_add_v3(&cam->ang, &d, rate);
    return 0;
}

// Eases bearing and radius about the centre separately, so the camera goes around the fighters and
// not through them. From bearing 0 and radius 4 toward bearing 1 and radius 3, rate 0.1 gives
// bearing 0.1 and radius 3.9.
s32 radial_move_to_game_position(const RwV3d* target, const RwV3d* centre, f32 rate) {
    qxobj* cam = cam_object();
    if (!cam) return 0;
    const f32 r0 = dist_xz_to_xz(&cam->pos, centre);
    const f32 b0 = gxMathArcTanYX(cam->pos.x - centre->x, cam->pos.z - centre->z);
    const f32 r1 = dist_xz_to_xz(target, centre);
    const f32 b1 = gxMathArcTanYX(target->x - centre->x, target->z - centre->z);
    const f32 dr = r1 - r0;
    const f32 db = wrap_once(b1 - b0);
    // Height has no part in this test: once bearing and radius fit, y stays where it is.
    if (std::fabs(db) < 0.01f && std::fabs(dr) < 0.01f) return 1;
    const f32 b = b0 + db * rate;
    const f32 r = r0 + dr * rate;
    f32 c, s;
    gxMathCosSin(&c, &s, b);
    cam->pos.x = centre->x + s * r;
    cam->pos.z = centre->z + c * r;
    cam->pos.y += (target->y - cam->pos.y) * rate;
    return 0;
}

void look_at_target(const RwV3d* point) {
    qxobj* cam = cam_object();
    if (!cam) return;
    RwV3d d;
    // The vector runs from the point back to the camera, hence the half turn added to the yaw. A
    // camera at (0, 3, 4) looking at the origin gets a pitch of about 0.64 and a yaw of pi; a
    // positive pitch looks down.
    v3_sub_v3(&d, &cam->pos, point);
    normalize_v3(&d);
    RwV3d a;
    oxu_v3_to_xy_ang(&a, &d);
    cam->ang = {a.x, a.y + kQxPi, 0.0f};
}

void set_camera_angle(const RwV3d* angles) {
    if (qxobj* cam = cam_object()) cam->ang = *angles;
}

void set_camera_position(const RwV3d* position) {
    if (qxobj* cam = cam_object()) cam->pos = *position;
}

void oxu_v3_to_xy_ang(RwV3d* out, const RwV3d* v) {
    // The input is copied first, so out and v may be the same vector.
    const RwV3d d = *v;
    const f32 h2 = d.x * d.x + d.z * d.z;
    const f32 h = h2 > 0.0f ? std::sqrt(h2) : 0.0f;
    *out = {std::atan2(d.y, h), std::atan2(d.x, d.z), 0.0f};
}

// ---- the camera record ----

void set_camera_destination(const RwV3d* position) {
    if (qxpdata_camera* r = cam_record()) {
        r->destination = *position;
        // A new destination clears the arrival mark, which is what sets the map programs moving
        // again.
        r->at_destination = 0;
    }
}

void set_camera_target_angle(const RwV3d* angles) {
    if (qxpdata_camera* r = cam_record()) r->target_angle = *angles;
}

u32 camera_is_at_destination() {
    qxpdata_camera* r = cam_record();
    return r ? r->at_destination : 0;
}

void camera_glitch_to_destination() {
    qxpdata_camera* r = cam_record();
    qxobj* cam = cam_object();
    if (!r || !cam) return;
    cam->pos = r->destination;
    cam->ang = r->target_angle;
    // Leftover velocity and spin would carry the camera away from the place it was just put.
    cam->vel = {};
    cam->spin = {};
    r->at_destination = 1;
}

// ---- shake ----

qxproc* shake_camera(s32 count, f32 amplitude) {
    qxhdr* h = nullptr;
    qxproc* p = create_qxproc_generic_tinystack(PID_SHAKE_CAMERA, PRIORITY_SHAKE_CAMERA,
                                                p_shake_camera, sizeof(qxpdata_shake), &h);
    if (!p || !h) return nullptr;
    auto* d = reinterpret_cast<qxpdata_shake*>(h);
    d->count = count;
    d->amplitude = amplitude;
    return p;
}

f32 p_shake_camera() {
    const auto* d = reinterpret_cast<const qxpdata_shake*>(apdata);
    const s32 count = d ? d->count : 0;
    const f32 amplitude = d ? d->amplitude : 0.0f;
    // One round is 3 ticks tilted and 3 ticks level, so 5 rounds last 30 ticks. This process
    // writes just the offset; it shows once a camera program calls add_camera_offsets.
    for (s32 i = 0; i < count; ++i) {
        cam_ang_offset.x = amplitude;
        qxproc_sleep(3.0f);
        cam_ang_offset.x = 0.0f;
        qxproc_sleep(3.0f);
    }
    return -1.0f;
}

// ---- path movers ----

s32 move_to_end_point(const RwV3d* end_point, f32* start_speed, f32* end_speed, s32 reset,
                      f32 seconds) {
    straight_path& m = g_move;
    qxobj* cam = cam_object();
    RwV3d d = {};
    if (cam && end_point) v3_sub_v3(&d, end_point, &cam->pos);
    const f32 dist = path_length(d);
    // Ends after the slowing blend has run out, when less than one step is left, on reset, or when
    // camera or end point is missing. The state is made ready for the next path in the same go.
    if ((m.decelerating && m.blending_ticks == 0) || dist < m.desired_speed || reset || !cam ||
        !end_point) {
        m.initializing = 1;
        m.desired_speed = 0.0f;
        m.decelerating = 0;
        if (end_speed) *end_speed = m.current_speed;
        m.distance_traveled = 0.0f;
        return 1;
    }
    if (m.initializing) {
        m.num_ticks = ticks_of(seconds);
        m.unit_vector = path_unit(d);
        // For distance 6 in 100 ticks with both speeds 0: the cruising speed is 6 / 60 = 0.1 and
        // each blend lasts 20 ticks, changing the speed by 0.005 a tick. The slowing blend is
        // reckoned at 1.05, so it starts once 4.95 has been covered.
        m.desired_speed = dist / (divisor_for(start_speed, end_speed) * f32(m.num_ticks));
        m.blending_ticks = u32(f32_to_s32(0.2f * f32(m.num_ticks)));
        if (!given(start_speed)) {
            m.current_speed = m.desired_speed;
            m.speed_increment = 0.0f;
        } else {
            m.current_speed = *start_speed;
            // A given speed is blended over a fifth of the ticks and that count is the divisor
            // here, so the path must be long enough to have at least one blending tick.
            m.speed_increment = (m.desired_speed - *start_speed) / f32(m.blending_ticks);
        }
        if (!given(end_speed)) {
            m.final_speed_increment = 0.0f;
            // Twice the path cannot be covered before the closeness test ends it, so without an
            // end speed the slowing phase does not begin.
            m.decelerate_distance = 2.0f * dist;
        } else {
            m.final_speed_increment = (*end_speed - m.desired_speed) / f32(m.blending_ticks);
            m.decelerate_distance = std::fabs(
                dist - sum_of_blend(m.desired_speed, m.final_speed_increment, m.blending_ticks));
        }
        m.initializing = 0;
    }
    const s32 was_decelerating = m.decelerating;
    if (m.distance_traveled >= m.decelerate_distance && !was_decelerating) {
        m.decelerating = 1;
        m.blending_ticks = u32(f32_to_s32(0.2f * f32(m.num_ticks)));
        m.speed_increment = m.final_speed_increment;
    }
    if (m.blending_ticks > 0) {
        // The speed before this step also becomes the closeness limit, so a camera that is slowing
        // down may come nearer to the end than one cruising step.
        if (m.decelerating) m.desired_speed = m.current_speed;
        m.current_speed += m.speed_increment;
        --m.blending_ticks;
    } else {
        m.current_speed = m.desired_speed;
    }
    m.distance_traveled += m.current_speed;
    v3_x_v_add_v3(&cam->pos, &m.unit_vector, m.current_speed);
    return 0;
}

// Swings the camera about centre, one step per call, while radius and height go evenly from their
// first to their last values. Direction 1 makes the angle grow, 0 makes it shrink. Speeds go in
// and out as distances per tick, so they can be passed between this mover and move_to_end_point.
s32 orbit_position_to_end_point(const RwV3d* centre, const RwV3d* end_point, f32* start_speed,
                                f32* end_speed, s32 direction, s32 reset, f32 seconds) {
    orbit_path& o = g_orbit;
    qxobj* cam = cam_object();
    // A flat orbit has hardly any angle that could tell when it is over, so its tick count ends
    // it.
    const bool flat_done = o.flat && !o.initializing && o.flat_ticks >= o.num_ticks;
    if ((o.decelerating && o.blending_ticks == 0) ||
        std::fabs(o.angle_rotated - o.angle) < std::fabs(o.desired_speed) || reset || !cam ||
        !centre || !end_point || flat_done) {
        // Angular speed times radius is the distance per tick that callers deal in.
        if (end_speed) *end_speed = o.current_speed * o.final_radius;
        o.initializing = 1;
        o.angle_rotated = 0.0f;
        o.angle = 10.0f;
        o.decelerating = 0;
        o.flat = 0;
        return 1;
    }
    if (o.initializing) {
        o.num_ticks = ticks_of(seconds);
        RwV3d swing = {cam->pos.x - centre->x, 0.0f, cam->pos.z - centre->z};
        o.initial_radius = path_length(swing);
        o.swing_vector = path_unit(swing);
        RwV3d a;
        v3_to_xy_ang(&a, &o.swing_vector);
        const f32 a0 = a.y;
        o.initial_height = cam->pos.y;
        const RwV3d to_end = {end_point->x - centre->x, 0.0f, end_point->z - centre->z};
        o.final_radius = path_length(to_end);
        v3_to_xy_ang(&a, &to_end);
        const f32 a1 = a.y;
        o.angle = a1 - a0;
        // Puts the angle on the side that direction asks for. From bearing 2 to -1 the difference
        // is -3, and direction 1 makes it about 3.28. Equal bearings give a full turn back with
        // direction 0 and a flat orbit with direction 1.
        if (o.angle < 0.0f && direction == 1)
            o.angle += kQxTwoPi;
        else if (o.angle >= 0.0f && direction == 0)
            o.angle -= kQxTwoPi;
        // Half a turn in 3 seconds with blends at both ends: pi / 108, about 0.029 radians a tick.
        o.desired_speed = o.angle / (divisor_for(start_speed, end_speed) * f32(o.num_ticks));
        o.blending_ticks = u32(f32_to_s32(0.2f * f32(o.num_ticks)));
        if (!given(start_speed)) {
            o.current_speed = o.desired_speed;
            o.speed_increment = 0.0f;
        } else {
            // A distance per tick divided by the radius is an angle per tick, so the orbit starts
            // at the pace at which a preceding glide ended. The camera must not stand straight
            // above the centre here.
            o.current_speed = *start_speed / o.initial_radius;
            o.speed_increment = (o.desired_speed - o.current_speed) / f32(o.blending_ticks);
        }
        if (!given(end_speed)) {
            // No orbit is longer than a full turn, so without an end speed the closeness test
            // comes before the slowing phase.
            o.decelerate_angle = kQxTwoPi;
            o.final_speed_increment = 0.0f;
        } else {
            o.final_speed_increment =
                (*end_speed / o.final_radius - o.desired_speed) / f32(o.blending_ticks);
            o.decelerate_angle = std::fabs(
                o.angle - sum_of_blend(o.desired_speed, o.final_speed_increment, o.blending_ticks));
        }
        // Without an angle to divide by, radius and height change per tick over the path.
        o.flat = std::fabs(o.angle) < kFlatOrbit;
        o.flat_ticks = 0;
        // Change per radian for a real orbit, per tick for a flat one. Angle and increment share
        // their sign, so their product comes out right for both directions. A flat change from
        // radius 3 to 2 in 180 ticks is -1/180 a tick.
        const f32 span = o.flat ? f32(o.num_ticks > 0 ? o.num_ticks : 1) : o.angle;
        o.height_increment = (end_point->y - o.initial_height) / span;
        o.radius_increment = (o.final_radius - o.initial_radius) / span;
        o.initializing = 0;
    }
    if (std::fabs(o.angle_rotated) >= o.decelerate_angle && !o.decelerating) {
        o.decelerating = 1;
        o.blending_ticks = u32(f32_to_s32(0.2f * f32(o.num_ticks)));
        o.speed_increment = o.final_speed_increment;
    }
    if (o.blending_ticks == 0) {
        o.current_speed = o.desired_speed;
    } else {
        if (o.decelerating) o.desired_speed = o.current_speed;
        o.current_speed += o.speed_increment;
        --o.blending_ticks;
    }
    o.angle_rotated += o.current_speed;
    const f32 along = o.flat ? f32(++o.flat_ticks) : o.angle_rotated;
    const f32 radius = o.initial_radius + o.radius_increment * along;
    // The offset is brought back to unit length and scaled to this tick's radius before it is
    // turned, so rounding does not build up over many small rotations.
    RwV3d swing = path_unit(o.swing_vector);
    v3_x_v(&swing, &swing, radius);
    rotate_xz(&o.swing_vector, &swing, o.current_speed);
    o.swing_vector.y = swing.y;
    cam->pos.x = centre->x + o.swing_vector.x;
    cam->pos.z = centre->z + o.swing_vector.z;
    cam->pos.y = o.initial_height + o.height_increment * along;
    return 0;
}

void get_target_movement_vector(const RwV3d* from, const RwV3d* to, RwV3d* out, f32 seconds) {
    if (!from || !to || !out) return;
    RwV3d d;
    v3_sub_v3(&d, to, from);
    const RwV3d u = path_unit(d);
    // The 0.6 matches the movers' divisor for a path with two blends. For 3 seconds the way is cut
    // into 108 steps, so a distance of 5.4 gives a step of 0.05.
    v3_x_v(out, &u, path_length(d) / (60.0f * 0.6f * seconds));
}

const RwV3d* get_new_target(const RwV3d* end, const RwV3d* step, RwV3d* look) {
    if (!end || !step || !look) return end;
    RwV3d d;
    v3_sub_v3(&d, end, look);
    // With less than one step left the point is set exactly on the end, where further calls leave
    // it. A caller can therefore keep calling after arrival.
    if (path_length(d) < path_length(*step))
        *look = *end;
    else
        v3_add_v3(look, look, step);
    return end;
}

void get_angle_to_player(RwV3d* out, const RwV3d* from, const RwV3d* to) {
    RwV3d d;
    v3_sub_v3(&d, to, from);
    const RwV3d u = path_unit(d);
    v3_to_xy_ang(out, &u);
}

s32 is_player_on_left(const qxobj* obj) {
    if (!cam_object() || !obj) return 0;
    RwV3d f;
    uv_from_angle_y(&f, obj->ang.y);
    // The sign of the horizontal cross product of view direction and facing. With the camera
    // looking along +z, a fighter facing -x gives -1 and therefore 1; one facing straight along
    // the view gives 0.
    return cam_forward_uv.z * f.x - cam_forward_uv.x * f.z < 0.0f ? 1 : 0;
}

f32 get_pan_value(const RwV3d* point) {
    qxobj* cam = cam_object();
    if (!cam) return 0.0f;
    RwV3d u;
    xz_unit_vector(&u, &cam->pos, point);
    // About 0 straight ahead, 0.5 at 45 degrees, 1 at the side and up to 2 behind; the sign then
    // tells the two sides apart.
    f32 pan = gxMathArcCos(v3_dot_v3(&u, &cam_forward_uv)) / kQxHalfPi;
    if (v3_dot_v3(&u, &cam_right_uv) > 0.0f) pan = -pan;
    return pan;
}

// Call this before a new shot when the last one may have been cut off in mid-path. The reset
// argument ends both movers at once, and the speeds they report go into locals and are dropped.
void reset_camera_paths() {
    const RwV3d zero = {};
    f32 start = CAM_NO_SPEED, end = CAM_NO_SPEED;
    move_to_end_point(&zero, &start, &end, 1, 0.0f);
    orbit_position_to_end_point(nullptr, nullptr, &start, &end, 0, 1, 0.0f);
}

// ---- shot programs: shared steps ----

u32 hagvorn_intro_finished = 0;
u32 lirvask_intro_finished = 0;
u32 keldross_intro_finished = 0;

const RwV3d hagvorn_intro_target = {0.0f, 1.46f, 0.0f};
const RwV3d hagvorn_camera_position = {0.0f, 1.83f, 2.1f};
const RwV3d hagvorn_intro_positions[2] = {{3.0f, 2.5f, 10.0f}, {2.0f, 1.0f, -2.0f}};
const RwV3d lirvask_camera_target = {0.0f, 1.3f, 1.0f};
const RwV3d lirvask_camera_pos_straight = {0.0f, 1.3f, 3.0f};
const RwV3d lirvask_camera_pos_skewed = {0.8f, 1.3f, 2.4f};
const RwV3d lirvask_camera_pos_up_close = {0.0f, 1.9f, 2.3f};
const RwV3d keldross_start_position = {-37.5f, 4.4f, 67.0f};
const RwV3d keldross_angle = {0.42f, kQxPi, 0.0f};

namespace {

constexpr s32 kHeadBone = 16;

[[noreturn]] void sleep_forever() {
    for (;;)
        qxproc_sleep(60.0f);
}

} // namespace

// Puts the program into the camera process; the process itself jumps to it at its next tick.
void switch_camera_program(qxproc_code program) {
    // The reference, not camera_proc, decides whether there is still a process to switch.
    qxproc* p = reinterpret_cast<qxproc*>(qxitem_get(&g_camera_proc_item));
    if (!p) return;
    if (p == aproc)
        jump_sleep(program, 1.0f);
    else
        xfer_proc(p, program);
}

void remove_camera_offsets(qxobj* cam) {
    // Must be paired with add_camera_offsets: calling it twice in a row takes the same offset out
    // twice.
    if (!cam) return;
    v3_sub_v3(&cam->pos, &cam->pos, &old_cam_pos_offset);
    v3_sub_v3(&cam->ang, &cam->ang, &old_cam_ang_offset);
}

void add_camera_offsets(qxobj* cam) {
    // The offsets are remembered even without a camera, so the old_ pair holds the values of the
    // latest call.
    old_cam_pos_offset = cam_pos_offset;
    old_cam_ang_offset = cam_ang_offset;
    if (!cam) return;
    v3_add_v3(&cam->pos, &cam->pos, &cam_pos_offset);
    v3_add_v3(&cam->ang, &cam->ang, &cam_ang_offset);
}

namespace {

// Cuts the camera to a pose at once.
void cut_camera_to(const RwV3d* position, const RwV3d* look) {
    set_camera_position(position);
    if (look) look_at_target(look);
    // The object is updated right away, so the new pose does not have to wait for the next regular
    // update.
    if (qxobj* cam = cam_object()) update_qxobj(cam);
}

// The opening of an intro move: camera at start, aimed at look, then a pause.
void open_intro(const RwV3d* start, const RwV3d* look) {
    set_camera_position(start);
    look_at_target(look);
    qxproc_sleep(30.0f);
}

// A straight path step by step, each step followed by a look at look (none: the angles stay)
// and one tick.
void glide(const RwV3d* end, f32* start_speed, f32* end_speed, f32 seconds, const RwV3d* look) {
    // The look follows the step, because the angles depend on where the camera now stands. The end
    // speed variable is overwritten when the path finishes.
    while (!move_to_end_point(end, start_speed, end_speed, 0, seconds)) {
        if (look) look_at_target(look);
        qxproc_sleep(1.0f);
    }
}

// A glide whose look point travels from look toward look_end, arriving after 60 % of the time.
void glide_with_travelling_look(const RwV3d* end, f32 seconds, const RwV3d* look,
                                const RwV3d* look_end) {
    RwV3d step = {}, point = *look;
    // The look point's own step is fixed before the loop; the camera's path and the look point
    // then advance together, one step each per tick.
    get_target_movement_vector(look, look_end, &step, seconds);
    f32 s = 0.0f, e = 0.0f;
    while (!move_to_end_point(end, &s, &e, 0, seconds)) {
        get_new_target(look_end, &step, &point);
        look_at_target(&point);
        qxproc_sleep(1.0f);
    }
}

void orbit(const RwV3d* centre, const RwV3d* end, f32* start_speed, f32* end_speed, s32 direction,
           f32 seconds) {
    while (
        !orbit_position_to_end_point(centre, end, start_speed, end_speed, direction, 0, seconds)) {
        look_at_target(centre);
        qxproc_sleep(1.0f);
    }
}

void reset_orbit_mover() {
    f32 s = CAM_NO_SPEED, e = CAM_NO_SPEED;
    orbit_position_to_end_point(nullptr, nullptr, &s, &e, 0, 1, 0.0f);
}

// The strength test's and the shell game's hold: back to the pose held on entry at a tenth of
// the difference a tick, so a shake jolts the camera and it settles again.
[[noreturn]] void hold_camera() {
    qxobj* cam = cam_object();
    // The pose is copied, so later changes to the camera do not shift the place it is held at.
    const RwV3d pos = cam ? cam->pos : RwV3d{};
    const RwV3d ang = cam ? cam->ang : RwV3d{};
    for (;;) {
        move_to_game_position(&pos, 0.1f);
        rotate_to_game_angle(&ang, 0.1f);
        add_camera_offsets(cam_object());
        qxproc_sleep(1.0f);
    }
}

// The camera's own place and a point one unit ahead are set first. They remain as the answer when
// a fighter is missing, because the two calls below then write nothing.
void play_camera_pose(RwV3d* position, RwV3d* target) {
    if (qxobj* cam = cam_object()) {
        *position = cam->pos;
        v3_add_v3(target, &cam->pos, &cam_forward_uv);
    }
    get_play_camera_position(position);
    get_play_camera_target(target);
}

void finish_fight_intro_flags() {
    intro_finished = 1;
    camera_mode = 1;
    // Set here too, so that wait_for_killing_blow_cam returns at once when no killing-blow shot
    // has been started.
    killing_blow_cam_done = 1;
    force_midpoint_calculation_update = 1;
}

} // namespace

// ---- round intros ----

u32 intro_done() {
    return u32(intro_finished);
}

u32 hagvorn_intro_done() {
    return hagvorn_intro_finished;
}

u32 lirvask_intro_done() {
    return lirvask_intro_finished;
}

void go_between_players_intro(const RwV3d* start, const RwV3d* end, const RwV3d* look) {
    zoom_up_intro(start, end, look, 2.5f);
}

void zoom_up_intro(const RwV3d* start, const RwV3d* end, const RwV3d* look, f32 seconds) {
    open_intro(start, look);
    f32 s = 0.0f, e = 0.0f;
    glide(end, &s, &e, seconds, look);
}

void overhead_intro(const RwV3d* start, const RwV3d* end, const RwV3d* look, f32 seconds) {
    zoom_up_intro(start, end, look, seconds);
}

void move_and_rotate_intro(const RwV3d* start, const RwV3d* end, const RwV3d* look,
                           const RwV3d* look_end, f32 seconds) {
    open_intro(start, look);
    glide_with_travelling_look(end, seconds, look, look_end);
}

void orbit_back_to_front_intro(const RwV3d* start, const RwV3d* end, const RwV3d* centre,
                               f32 seconds) {
    open_intro(start, centre);
    f32 s = 0.0f, e = 0.0f;
    orbit(centre, end, &s, &e, 1, seconds);
}

void approach_and_orbit_intro(const RwV3d* start, const RwV3d* end, const RwV3d* centre) {
    open_intro(start, centre);
    // A fixed point beside the fighters, where the glide hands over to the orbit.
    const RwV3d beside = {3.0f, 2.0f, 0.7f};
    // The end has no wished speed, so the glide keeps its pace and reports it in reached, which
    // the orbit takes as its start speed. From (3, 2.5, 10) the way is about 9.31, which over 96
    // ticks is 0.097 a tick, and the camera passes into the orbit without a halt.
    f32 s = 0.0f, reached = CAM_NO_SPEED;
    glide(&beside, &s, &reached, 2.0f, centre);
    f32 e = 0.0f;
    orbit(centre, end, &reached, &e, 1, 3.0f);
}

void approach_rear_and_orbit_to_front_intro(const RwV3d* end) {
    const RwV3d start = {0.0f, 1.0f, -25.0f};
    const RwV3d behind = {0.0f, 1.5f, -3.0f};
    open_intro(&start, &lirvask_camera_target);
    f32 s = 0.0f, reached = 0.0f;
    glide(&behind, &s, &reached, 4.0f, &lirvask_camera_target);
    // The orbit starts from rest; reached now holds the speed at which the glide came to its end,
    // and it serves as the orbit's wished end speed.
    f32 s2 = 0.0f;
    orbit(&lirvask_camera_target, end, &s2, &reached, 1, 3.0f);
}

void pan_front_and_back_intro() {
    struct pass {
        RwV3d from, to, look;
    };
    const pass passes[3] = {
        {{-4.0f, 2.0f, 4.0f}, {4.0f, 2.0f, 4.0f}, {0.0f, 2.0f, -100.0f}},
        {{4.0f, 1.5f, -3.5f}, {-4.0f, 1.5f, -3.5f}, {0.0f, 2.0f, 100.0f}},
        {{0.0f, 0.5f, 6.0f}, hagvorn_camera_position, hagvorn_intro_target},
    };
    // One pair of speeds: the second pass ends at the speed the first finished with.
    f32 s = CAM_NO_SPEED, e = CAM_NO_SPEED;
    for (s32 i = 0; i < 3; ++i) {
        // The last pass is to come to rest, so the speed left by the second one is replaced. The
        // first pass covers 8 units in 120 ticks at a steady 0.067; the second cruises at 8 / 96 =
        // 0.083 and slows to 0.067.
        if (i == 2) e = 0.0f;
        set_camera_position(&passes[i].from);
        look_at_target(&hagvorn_intro_target);
        glide(&passes[i].to, &s, &e, 2.0f, &passes[i].look);
    }
}

void do_intro() {
    RwV3d P = {}, T = {};
    play_camera_pose(&P, &T);
    // Two of the four outcomes lead to the orbit and one each to the other shots; arena 24 takes
    // the same shot each time.
    s32 r = randu0(4);
    if (current_bgnd == 24) r = 2;
    if (r <= 1) {
        const RwV3d start = {1.0f, 0.5f, -1.0f};
        orbit_back_to_front_intro(&start, &P, &T, 3.0f);
    } else if (r == 2) {
        const RwV3d start = {0.0f, 1.55f, -8.0f};
        const RwV3d look = {0.0f, 0.0f, -20.0f};
        go_between_players_intro(&start, &P, &look);
    } else {
        const RwV3d start = {0.0f, 5.0f, 3.5f};
        overhead_intro(&start, &P, &T, 3.0f);
    }
}

f32 p_intro_camera() {
    // Both flags go down before the shot starts, so code polling them does not see the values of
    // the last round.
    intro_finished = 0;
    end_round_cam_done = 0;
    do_intro();
    finish_fight_intro_flags();
    sleep_forever();
}

void skip_camera_intro() {
    // The intro may be cut off in the middle of a path, so the movers are reset before the camera
    // jumps to the pose where fight framing takes over.
    reset_camera_paths();
    RwV3d P = {}, T = {};
    play_camera_pose(&P, &T);
    cut_camera_to(&P, &T);
    finish_fight_intro_flags();
    end_round_cam_done = 0;
}

void do_hagvorn_intro() {
    const RwV3d* P = &hagvorn_camera_position;
    const RwV3d* T = &hagvorn_intro_target;
    switch (randu0(5)) {
    case 0:
        approach_and_orbit_intro(&hagvorn_intro_positions[0], P, T);
        break;
    case 1: {
        const RwV3d start = {0.0f, 4.0f, 0.5f};
        overhead_intro(&start, P, T, 3.0f);
        break;
    }
    case 2:
        orbit_back_to_front_intro(&hagvorn_intro_positions[1], P, T, 3.0f);
        break;
    case 3: {
        const RwV3d start = {0.0f, 3.0f, 20.0f};
        zoom_up_intro(&start, P, T, 3.0f);
        break;
    }
    default:
        pan_front_and_back_intro();
        break;
    }
}

f32 p_hagvorn_game_camera_proc() {
    reset_camera_paths();
    hagvorn_intro_finished = 0;
    do_hagvorn_intro();
    hagvorn_intro_finished = 1;
    jump_sleep(p_hagvorn_camera_loop, 1.0f);
    return 1.0f;
}

void finish_hagvorn_intro() {
    // Does at once what the intro does over time: camera at its final pose, flag set, holding
    // program running. The reset keeps a half-finished path from leaking into the next shot.
    reset_camera_paths();
    cut_camera_to(&hagvorn_camera_position, &hagvorn_intro_target);
    hagvorn_intro_finished = 1;
    switch_camera_program(p_hagvorn_camera_loop);
}

f32 p_hagvorn_camera_loop() {
    hold_camera();
}

f32 p_lirvask_game_camera_proc() {
    hold_camera();
}

f32 p_lirvask_cam_intro() {
    reset_camera_paths();
    lirvask_intro_finished = 0;
    s32 n = lvk_loop_count;
    // The end position is chosen by the loop count before any redraw below, so a 2 that comes out
    // of a redraw still ends at the straight position.
    const RwV3d* E = n == 2 ? &lirvask_camera_pos_skewed : &lirvask_camera_pos_straight;
    const RwV3d* T = &lirvask_camera_target;
    // Runs until n names a shot. 5 is turned into 2 or 4, which both are shots; other numbers are
    // drawn anew and may need another round.
    for (bool chosen = false; !chosen;) {
        chosen = true;
        switch (n) {
        case 0:
            approach_rear_and_orbit_to_front_intro(E);
            break;
        case 1: {
            const RwV3d start = {3.0f, 4.0f, 9.0f};
            zoom_up_intro(&start, E, T, 3.0f);
            break;
        }
        case 2:
            orbit_back_to_front_intro(&hagvorn_intro_positions[1], E, T, 3.0f);
            break;
        case 3: {
            const RwV3d start = {0.0f, 5.0f, 3.5f};
            overhead_intro(&start, E, T, 3.0f);
            break;
        }
        case 4: {
            const RwV3d start = {2.5f, 2.0f, 4.0f};
            const RwV3d look = {0.0f, 1.7f, 9.0f};
            move_and_rotate_intro(&start, E, &look, T, 3.0f);
            break;
        }
        case 5:
            n = (crt_rand() % 2 + 1) * 2;
            chosen = false;
            break;
        default:
            n = randu0(6);
            chosen = false;
            break;
        }
    }
    lirvask_intro_finished = 1;
    jump_sleep(p_lirvask_game_camera_proc, 1.0f);
    return 1.0f;
}

void lirvask_swing_cam(const RwV3d* angles, f32 radius, f32 seconds) {
    qxobj* cam = cam_object();
    if (!cam || !angles) return;
    // A point radius behind the origin, turned by the yaw. For radius 3 and a yaw of 3.534 this
    // gives x about 1.15 to one side and z about 2.77, at the camera's present height.
    const RwV3d back = {0.0f, 0.0f, -radius};
    RwV3d V;
    rotate_xz(&V, &back, angles->y);
    V.y = cam->pos.y;
    s32 direction = 1;
    f32 s = 0.0f, e = 0.0f;
    for (;;) {
        if (!orbit_position_to_end_point(&lirvask_camera_target, &V, &s, &e, direction, 0,
                                         seconds)) {
            look_at_target(&lirvask_camera_target);
            qxproc_sleep(1.0f);
            // The flag doubles as the signal to stop swinging. The orbit is left in mid-path here,
            // so the mover has to be reset for the next user.
            if (lirvask_intro_finished == 1) {
                reset_orbit_mover();
                return;
            }
            continue;
        }
        // A camera gone finishes every orbit at once: no swing to start.
        if (lirvask_intro_finished == 1 || !cam_object()) return;
        // The next swing goes to the mirrored point with the opposite direction, which makes the
        // camera sway back and forth in front of the centre. Both speeds start again from zero, as
        // the mover has overwritten the end speed.
        V.x = -V.x;
        s = e = 0.0f;
        direction = direction == 1 ? 0 : 1;
    }
}

namespace {

[[noreturn]] void rotate_and_centre(f32 seconds) {
    const RwV3d angles = {0.0f, 3.5342917f, 0.0f};
    lirvask_swing_cam(&angles, 3.0f, seconds);
    jump_sleep(p_lvk_cam_front_and_centered, 1.0f);
    // Keeps the promise not to return, should jump_sleep come back.
    sleep_forever();
}

[[noreturn]] void frame_the_shells(const RwV3d* end) {
    qxobj* cam = cam_object();
    // Picks the short way to the front: from x above 0 the bearing has to shrink, otherwise it has
    // to grow. The wrong direction would send the camera the long way round the back.
    const s32 direction = cam && cam->pos.x > 0.0f ? 0 : 1;
    reset_orbit_mover();
    f32 s = 0.0f, e = 0.0f;
    orbit(&lirvask_camera_target, end, &s, &e, direction, 3.0f);
    jump_sleep(p_lirvask_game_camera_proc, 1.0f);
    sleep_forever();
}

} // namespace

f32 p_lvk_cam_rotate_slow() {
    rotate_and_centre(6.0f);
}

f32 p_lvk_cam_rotate_med() {
    rotate_and_centre(4.0f);
}

f32 p_lvk_cam_rotate_fast() {
    rotate_and_centre(2.5f);
}

f32 p_lvk_cam_front_and_centered() {
    frame_the_shells(&lirvask_camera_pos_straight);
}

f32 p_lvk_cam_up_close() {
    frame_the_shells(&lirvask_camera_pos_up_close);
}

// ---- victory, kick and killing-blow shots ----

const victory_camera_setup victory_camera_setup_data[NUM_VICTORY_CAMERAS] = {
    {0.87f, 1.34f, 1.55f, -0.1f, 0.6f, 90, 1.5f, generic_victory_camera},
    {0.8f, 1.1f, 1.1f, -0.2f, 0.45f, 60, 2.0f, generic_victory_camera},
    {0.92f, 1.14f, 1.65f, -0.1f, 0.6f, 30, 1.0f, generic_victory_camera},
    {1.1f, 1.5f, 1.3f, -0.1f, 0.1f, 60, 1.4f, generic_victory_camera},
    {0.95f, 0.9f, 1.65f, -0.1f, 0.55f, 60, 1.5f, generic_victory_camera},
    {0.82f, 1.5f, 0.5f, -0.1f, -0.1f, 30, 1.0f, generic_victory_camera},
    {0.7f, 1.5f, 1.7f, -0.1f, 0.75f, 45, 1.8f, generic_victory_camera},
    {1.5f, 1.26f, 1.2f, -0.4f, 0.45f, 50, 1.7f, generic_victory_camera},
    {1.75f, 1.65f, 1.5f, -0.25f, 0.4f, 45, 2.0f, generic_victory_camera},
    {2.0f, 1.61f, 1.55f, -0.1f, 0.65f, 30, 1.3f, generic_victory_camera},
    {2.6f, 1.7f, 1.8f, -0.2f, 0.45f, 30, 1.8f, generic_victory_camera},
    {0.7f, 1.6f, 1.0f, -0.1f, 0.2f, 45, 2.0f, generic_victory_camera},
    {2.5f, 1.75f, 1.25f, -0.1f, 0.25f, 45, 2.0f, generic_victory_camera},
    {0.4f, 1.5f, 1.6f, -0.1f, 0.65f, 10, 3.0f, generic_victory_camera},
    {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0.0f, uzgrath_victory_camera},
};

const killing_blow_camera killing_blow_camera_parameters[NUM_KILLING_BLOW_CAMERAS] = {
    {1.2f, 3.0f, 1.0f, 3.8f, 3.0f, 1.5f, 0.5f, 0, 95},
};

namespace {

// Rows named by a script or a style table; one outside the table takes row 0, so that a shot
// always runs and whoever waits on its flag is never left waiting.
u32 victory_row(u32 n) {
    // Negative numbers arrive here as very large unsigned ones and so take row 0 as well.
    return n < u32(NUM_VICTORY_CAMERAS) ? n : 0;
}

u32 killing_blow_row(u32 n) {
    return n < u32(NUM_KILLING_BLOW_CAMERAS) ? n : 0;
}

// The attacker of the shot, or 0 (then the shot goes back to the fight camera).
qxobj* shot_attacker() {
    qxpdata_camera* r = cam_record();
    return cam_object() && r ? r->attacker : nullptr;
}

[[noreturn]] void back_to_fight_camera() {
    jump_sleep(p_camera_proc, 1.0f);
    sleep_forever();
}

[[noreturn]] void end_victory_shot() {
    end_round_cam_done = 1;
    sleep_forever();
}

} // namespace

void do_victory_camera(s32 n) {
    qxpdata_camera* r = cam_record();
    if (!r) return;
    end_round_cam_done = 0;
    r->attacker = plyr_obj;
    // The victim is simply the other fighter of the pair.
    r->victim = plyr_obj == p1_obj ? p2_obj : p1_obj;
    r->shot_index = victory_row(u32(n));
    // The shot fields must be filled before the switch, since the program reads attacker and
    // shot_index from the record when it starts.
    switch_camera_program(victory_camera_setup_data[r->shot_index].program);
}

void kick_the_camera() {
    if (cam_record()) switch_camera_program(kick_camera);
}

void maybe_killing_blow_cam(s32 n) {
    qxpdata_camera* r = cam_record();
    if (!r || !plyr_obj) return;
    // Nothing happens unless the fighter whose code is running has no life left; that fighter
    // becomes the victim and the other one the attacker.
    if (plyr_obj->oid == 0x1001 && p1_life <= 0.0f) {
        r->victim = p1_obj;
        r->attacker = p2_obj;
    } else if (plyr_obj->oid == 0x1002 && p2_life <= 0.0f) {
        r->victim = p2_obj;
        r->attacker = p1_obj;
    } else {
        return;
    }
    r->shot_index = killing_blow_row(u32(n));
    switch_camera_program(p_killing_blow_cam);
}

void wait_for_killing_blow_cam() {
    while (!killing_blow_cam_done)
        qxproc_sleep(1.0f);
}

void set_end_round_camera_done(s32 value) {
    end_round_cam_done = value;
}

u32 end_round_camera_done() {
    return u32(end_round_cam_done);
}

f32 generic_victory_camera() {
    qxobj* W = shot_attacker();
    if (!W) back_to_fight_camera();
    qxobj* cam = cam_object();
    const victory_camera_setup& row =
        victory_camera_setup_data[victory_row(cam_record()->shot_index)];
    reset_camera_paths();
    cam->vel = {};
    cam->spin = {};
    end_round_cam_done = 0;
    RwV3d S;
    // The look point starts 2 units in front of the lens, so the glide begins with the view the
    // camera already has.
    v3_add_v3_scaled(&S, &cam->pos, &cam_forward_uv, 2.0f);
    const f32 y = W->ang.y;
    const bool left = is_player_on_left(W);
    // Bearings are mirrored by the fighter's facing, so a row gives the same picture from either
    // side of the screen.
    const f32 a = left ? y - row.look_bearing : y + row.look_bearing;
    const f32 b = left ? y - kQxHalfPi - row.side_angle : y + kQxHalfPi + row.side_angle;
    f32 ca, sa, cb, sb;
    gxMathCosSin(&ca, &sa, a);
    gxMathCosSin(&cb, &sb, b);
    const RwV3d L = {W->pos.x + row.look_distance * sa, W->pos.y + row.look_height,
                     W->pos.z + row.look_distance * ca};
    // The camera ends one unit from the look point horizontally, at a height measured from the
    // world's zero and not from the fighter.
    const RwV3d E = {L.x + sb, row.end_height, L.z + cb};
    if (row.pan_ticks > 0) {
        RwV3d target;
        get_angle_to_player(&target, &cam->pos, &W->pos);
        // Keeps the present pitch, so the pan before the glide turns the camera sideways toward
        // the fighter without tilting it.
        target.x = cam->ang.x;
        for (s32 i = 0; i < row.pan_ticks; ++i) {
            rotate_to_game_angle(&target, 0.1f);
            qxproc_sleep(1.0f);
        }
        // The pan has turned the camera, so the look point ahead of it must be found again or the
        // glide would begin with a jerk.
        v3_add_v3_scaled(&S, &cam->pos, &cam_forward_uv, 2.0f);
    }
    glide_with_travelling_look(&E, row.seconds, &S, &L);
    end_victory_shot();
}

f32 uzgrath_victory_camera() {
    qxobj* W = shot_attacker();
    if (!W) back_to_fight_camera();
    end_round_cam_done = 0;
    f32 c, s;
    gxMathCosSin(&c, &s, norm_angle(W->ang.y - 1.4835298f));
    // The first phase stays 3.65 units away for 170 ticks; the fighter's place is read at each
    // tick, so the camera goes along when the fighter moves.
    for (s32 i = 0; i < 170; ++i) {
        const RwV3d at = {W->pos.x + 3.65f * s, W->pos.y - 0.3f, W->pos.z + 3.65f * c};
        const RwV3d look = {W->pos.x, W->pos.y + 0.3f, W->pos.z};
        set_camera_position(&at);
        look_at_target(&look);
        qxproc_sleep(1.0f);
    }
    for (s32 i = 0; i < 90; ++i) {
        // The square root makes the rise quick at first and slow at the end: u is 0 at tick 0,
        // which joins the first phase without a jump, 0.33 at tick 10 and 0.99 at tick 89, when
        // the camera is about 5.2 above the fighter's position.
        const f32 u = std::sqrt(f32(i) / 90.0f);
        const f32 r = 3.65f - 0.25f * u;
        const RwV3d at = {W->pos.x + s * r - 0.25f * u, W->pos.y - 0.3f + 5.5f * u,
                          W->pos.z + c * r};
        const RwV3d look = {W->pos.x, W->pos.y + 0.3f - 0.5f * u, W->pos.z};
        set_camera_position(&at);
        look_at_target(&look);
        qxproc_sleep(1.0f);
    }
    end_victory_shot();
}

f32 kick_camera() {
    qxobj* K = shot_attacker();
    if (!K) back_to_fight_camera();
    qxobj* cam = cam_object();
    RwV3d O = {0.05f, 0.0f, 0.8f};
    if (is_player_on_left(K)) O.x = -0.05f;
    shake_camera(5, 0.02f);
    RwV3d D, L;
    // Thrown back 5 units while looking at a point that was 2 units ahead; both are fixed before
    // the move. At rate 0.1 it takes 59 steps to come within 0.01.
    v3_add_v3_scaled(&D, &cam->pos, &cam_forward_uv, -5.0f);
    v3_add_v3_scaled(&L, &cam->pos, &cam_forward_uv, 2.0f);
    // The camera is tested in the loop because the step function returns 0 without one, and the
    // loop would then not end.
    while (cam_object() && !move_to_game_position(&D, 0.1f)) {
        look_at_target(&L);
        // look_at_target has just rewritten the angles, so adding the shake each tick does not
        // pile it up.
        add_camera_offsets(cam_object());
        qxproc_sleep(1.0f);
    }
    // The head's place at this moment: the camera no longer follows the kicker.
    get_bone_offset_world_pos(K, kHeadBone, &O, &D);
    while (cam_object() && !move_to_game_position(&D, 0.1f))
        qxproc_sleep(1.0f);
    qxproc_sleep(120.0f);
    end_victory_shot();
}

f32 p_killing_blow_cam() {
    qxpdata_camera* rec = cam_record();
    if (!rec || !rec->victim) return -1.0f;
    qxobj* V = rec->victim;
    const killing_blow_camera& row =
        killing_blow_camera_parameters[killing_blow_row(rec->shot_index)];
    qxobj* cam = cam_object();
    const RwV3d pos = cam ? cam->pos : RwV3d{};
    const RwV3d ang = cam ? cam->ang : RwV3d{};
    // Cleared only once the victim is known, so an early return leaves the flag alone.
    killing_blow_cam_done = 0;
    f32 a = V->ang.y + row.start_angle, r = row.start_radius, h = row.start_height;
    // A sweep of one tick or none has no steps (and no division by its length).
    f32 da = 0.0f, dr = 0.0f, dh = 0.0f;
    if (row.sweep_ticks > 1) {
        const f32 n = f32(row.sweep_ticks);
        // The first picture shows the start values and each later one a step more, so the last
        // stays one step short of the end: an angle from 0 to 1 in 4 ticks shows 0, 0.25, 0.5 and
        // 0.75.
        da = (row.end_angle - row.start_angle) / n;
        dr = (row.end_radius - row.start_radius) / n;
        dh = (row.end_height - row.start_height) / n;
    }
    s32 ticks = row.sweep_ticks;
    do {
        f32 c, s;
        gxMathCosSin(&c, &s, a);
        // The camera's height is measured from the world's zero, while the look point's height is
        // relative to the victim.
        const RwV3d at = {V->pos.x + r * s, h, V->pos.z + r * c};
        const RwV3d look = {V->pos.x, V->pos.y + row.look_height, V->pos.z};
        set_camera_position(&at);
        look_at_target(&look);
        qxproc_sleep(1.0f);
        a += da;
        r += dr;
        // The body runs once even for a sweep of no ticks, so a still shot is placed before the
        // hold.
        h += dh;
    } while (--ticks > 0);
    qxproc_sleep(f32(row.hold_ticks));
    if (cam_object()) {
        // Puts back the pose from before the shot. The flag goes up a tick later, when the
        // restored view is already in place for whoever was waiting.
        set_camera_position(&pos);
        set_camera_angle(&ang);
    }
    qxproc_sleep(1.0f);
    killing_blow_cam_done = 1;
    sleep_forever();
}

// ---- quest-map and vault cameras ----

namespace {

// The quest map's distance: summed over the axes.
f32 summed_distance(const RwV3d& a, const RwV3d& b) {
    // Cheaper than a true distance and never smaller than it: offsets of 3 and 4 give 7 instead of
    // 5.
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z);
}

constexpr f32 kFlyInSpeed = 11.5f;

} // namespace

f32 p_journey_map_camera_proc() {
    for (;;) {
        qxpdata_camera* r = cam_record();
        qxobj* cam = cam_object();
        if (r && cam && !r->at_destination) {
            // Arrival means being within 16, not on the spot: the camera stops there until
            // set_camera_destination clears the mark again.
            if (summed_distance(cam->pos, r->destination) < 16.0f)
                r->at_destination = 1;
            else
                move_to_game_position(&r->destination, 0.015f);
        }
        qxproc_sleep(1.0f);
    }
}

f32 p_journey_map_intro() {
    for (;;) {
        qxpdata_camera* r = cam_record();
        qxobj* cam = cam_object();
        if (!r || !cam || r->at_destination) break;
        RwV3d d;
        v3_sub_v3(&d, &r->destination, &cam->pos);
        // Within one step of the update the camera lands: a step from there would overshoot
        // and could swing back and forth about the node.
        if (summed_distance(cam->pos, r->destination) < kFlyInSpeed ||
            path_length(d) <= kFlyInSpeed * game_speed) {
            cam->vel = {};
            r->at_destination = 1;
            cam->pos = r->destination;
            break;
        }
        const RwV3d u = path_unit(d);
        // The flight is left to the object's own velocity, aimed anew at each tick; this loop does
        // not write the position until landing. The angles ease in very slowly alongside.
        v3_x_v(&cam->vel, &u, kFlyInSpeed);
        cam->motion_flags |= QXOBJ_VELOCITY;
        rotate_to_game_angle(&r->target_angle, 0.003f);
        qxproc_sleep(1.0f);
    }
    jump_sleep(p_journey_map_camera_proc, 1.0f);
    return 1.0f;
}

void do_keldross_intro() {
    const RwV3d low = {-25.5f, 1.3f, 56.0f};
    const RwV3d high = {-25.5f, 6.0f, 56.0f};
    set_camera_position(&low);
    set_camera_angle(&keldross_angle);
    qxproc_sleep(30.0f);
    f32 s = 0.0f, e = 0.0f;
    glide(&high, &s, &e, 4.0f, nullptr);
    qxproc_sleep(30.0f);
    // The first glide rises straight up and stores its last speed in e, which then serves as the
    // wished end speed of the second. No look point is given, so the angles set above hold
    // throughout.
    s = 0.0f;
    glide(&keldross_start_position, &s, &e, 4.0f, nullptr);
}

f32 p_redeem_zentharo_camera_proc() {
    qxpdata_camera* r = cam_record();
    if (!r) return -1.0f;
    // The record starts zeroed, and keldross_camera_loop multiplies its rates by this value: at 0
    // the camera would not move at all.
    r->speed_scale = 1.0f;
    keldross_intro_finished = 0;
    do_keldross_intro();
    keldross_intro_finished = 1;
    jump_sleep(keldross_camera_loop, 1.0f);
    return 1.0f;
}

void finish_keldross_intro() {
    // The order matters: the movers are reset and the camera placed before the flag tells others
    // that the intro is over, and the loop then holds that same pose.
    reset_camera_paths();
    cut_camera_to(&keldross_start_position, nullptr);
    keldross_intro_finished = 1;
    switch_camera_program(keldross_camera_loop);
}

u32 keldross_intro_done() {
    return keldross_intro_finished;
}

f32 keldross_camera_loop() {
    qxpdata_camera* r = cam_record();
    if (!r) return -1.0f;
    r->destination = keldross_start_position;
    r->target_angle = keldross_angle;
    for (;;) {
        // The arrival mark is written anew at each tick, so it falls back to 0 whenever something
        // moves the camera off its place.
        r->at_destination = u32(move_to_game_position(&r->destination, 0.1f * r->speed_scale));
        rotate_to_game_angle(&r->target_angle, 0.1f * r->speed_scale);
        add_camera_offsets(cam_object());
        qxproc_sleep(1.0f);
    }
}
