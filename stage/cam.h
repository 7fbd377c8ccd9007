#pragma once
// The game's one 3D camera: the kit camera of the current screen, the game object 0x1003 that
// carries its frame, and the camera process 0x5005 whose program moves that object; the fight
// camera, the step functions every program uses, the shake, and the eased path movers.
//
// Conventions: a yaw a faces (sin a, 0, cos a); angles are (pitch, yaw, roll) with a positive
// pitch looking down; rotate_xz turns (0, 0, 1) by a small positive a toward +x (the yaw grows).
#include "kernel/qx_proc.h"
#include "kernel/qx_struct.h"
#include "platform/kit3d/RwCamera.h"

struct qxobj;
struct qxpdata_plyr;

inline constexpr u32 OID_CAMERA = 0x1003;
inline constexpr u32 PID_CAMERA = 0x5005;
inline constexpr s32 PRIORITY_CAMERA = 25;
inline constexpr u32 PID_SHAKE_CAMERA = 0x1007;
inline constexpr s32 PRIORITY_SHAKE_CAMERA = 26;

// A start or end speed of a path mover that is not given.
inline constexpr f32 CAM_NO_SPEED = -1.0f;

struct qxpdata_camera {
    qxhdr header;
    RwCamera* rw_camera;
    RwV3d destination;  // where the quest-map and vault programs fly the camera
    RwV3d target_angle; // the angles they turn it to
    qxobj* attacker;    // of a killing-blow, victory, kick or scripted shot
    qxobj* victim;
    u32 at_destination;
    u32 shot_index;
    f32 speed_scale; // of the vault program's approach rates
};

extern const qxvtbl vtbl_qxpdata_camera;
void vdestroy_qxpdata_camera(qxhdr* record);

// The kit camera of the current screen, 0 when none; its game object (weak reference and
// object) and the object's frame matrix; the camera process and its data record.
extern RwCamera* Camera;
extern qxitem camera_item;
extern qxobj* camera_obj;
extern RwMatrix* camera_mat;
extern qxproc* camera_proc;
extern qxpdata_camera* camera_pdata;
// 1 lets the fight camera move the camera; other values freeze it.
extern s32 camera_mode;

// Recomputed before every tick of the camera process.
extern RwV3d cam_right_uv;
extern RwV3d cam_up_uv;
extern RwV3d cam_forward_uv;
extern RwV3d left_frustum_plane_normal;
extern f32 left_frustum_plane_dist;
extern RwV3d right_frustum_plane_normal;
extern f32 right_frustum_plane_dist;
extern RwV3d left_frustum_vector;
extern RwV3d right_frustum_vector;
extern f32 cam_fov;             // the horizontal field of view
extern f32 field_of_view_ratio; // 1 / tan(cam_fov / 2)

// Offsets added by the programs that honour them (the shake writes the pitch), and what was
// added last tick.
extern RwV3d cam_pos_offset;
extern RwV3d cam_ang_offset;
extern RwV3d old_cam_pos_offset;
extern RwV3d old_cam_ang_offset;

// The fight camera's state, kept between ticks and between fights.
extern f32 last_camera_distance;
extern s32 force_midpoint_calculation_update;
extern RwV3d midpoint;
extern RwV3d cam_unit_vector;
extern RwV3d camera_target_angle;
extern RwV3d camera_target_pos;
extern RwV3d midpoint_to_cam_vector;

// Set by the shot programs when they are done.
extern s32 intro_finished;
extern s32 killing_blow_cam_done;
extern s32 end_round_cam_done;

// The pad free camera's tuning, set by init_camera.
extern f32 camera_height;
extern f32 camera_speed;
extern f32 cam_rot_speed;

// Creation and screen control.
// 1 when it made the camera, its object and its process; 0 when a camera exists or it failed.
s32 init_camera();
// A kit camera of width x height with a frame and a camera raster (and a z raster when
// with_z); 0 when any part is missing (what was made is destroyed with CameraDestroy).
RwCamera* CameraCreate(s32 width, s32 height, s32 with_z);
// Destroys the camera object (while camera_item holds it), clears the references, then takes
// the camera out of its world and destroys its frame, rasters (and their parents when other
// rasters) and itself. A null camera only clears the references.
void CameraDestroy(RwCamera* camera);
// The camera's rasters over the rectangle (null: the whole raster; the whole mode in an
// exclusive video mode) and its view window from view_window and aspect.
void CameraSize(RwCamera* camera, const RwRect* rect, f32 view_window, f32 aspect);
qxproc* create_qxproc_camera(u32 pid, qxproc_code program, qxpdata_camera** out);
void turn_camera_on();
void turn_camera_off();

// The camera process.
f32 p_camera_proc();
void prewake_camera(qxproc* proc);
void calc_frustum_vars();

// Framing.
void adj_cam_pos();
s32 player_is_stationary(const qxpdata_plyr* record);
void get_players_midpoint(RwV3d* out);
void get_play_camera_target(RwV3d* out);
void get_play_camera_position(RwV3d* out);

// Step functions on the camera object; 1 once at the target.
s32 move_to_game_position(const RwV3d* target, f32 rate);
s32 rotate_to_game_angle(const RwV3d* target, f32 rate);
s32 radial_move_to_game_position(const RwV3d* target, const RwV3d* centre, f32 rate);
void look_at_target(const RwV3d* point);
void set_camera_angle(const RwV3d* angles);
void set_camera_position(const RwV3d* position);
// (atan2(v.y, |v.xz|), atan2(v.x, v.z), 0) with the full-precision arctangent.
void oxu_v3_to_xy_ang(RwV3d* out, const RwV3d* v);

// The camera record (quest map and vault).
void set_camera_destination(const RwV3d* position);
void set_camera_target_angle(const RwV3d* angles);
u32 camera_is_at_destination();
void camera_glitch_to_destination();

// Shake: count nods of the pitch by amplitude, 3 ticks up and 3 back; the process or 0.
qxproc* shake_camera(s32 count, f32 amplitude);
f32 p_shake_camera();

// Path movers: called once a tick until they return 1 (finished or reset). Speeds are per tick,
// CAM_NO_SPEED when not given; the speed reached is written to end_speed. direction 1 orbits
// by a positive angle, 0 by a negative one, others by the plain bearing difference.
s32 move_to_end_point(const RwV3d* end_point, f32* start_speed, f32* end_speed, s32 reset,
                      f32 seconds);
s32 orbit_position_to_end_point(const RwV3d* centre, const RwV3d* end_point, f32* start_speed,
                                f32* end_speed, s32 direction, s32 reset, f32 seconds);
void get_target_movement_vector(const RwV3d* from, const RwV3d* to, RwV3d* out, f32 seconds);
const RwV3d* get_new_target(const RwV3d* end, const RwV3d* step, RwV3d* look);
void get_angle_to_player(RwV3d* out, const RwV3d* from, const RwV3d* to);
s32 is_player_on_left(const qxobj* obj);

// 0 straight ahead, 1 or -1 at the sides (negative toward cam_right_uv), 2 or -2 behind; 0
// without a camera object.
f32 get_pan_value(const RwV3d* point);
void reset_camera_paths();

// ---- round intros ----

// 1 once the strength-test intro, or the shell-game intro or shuffle, is over (intro_finished
// above for the fight intro).
extern u32 hagvorn_intro_finished;
extern u32 lirvask_intro_finished;

extern const RwV3d hagvorn_intro_target;
extern const RwV3d hagvorn_camera_position;
extern const RwV3d hagvorn_intro_positions[2];
extern const RwV3d lirvask_camera_target;
extern const RwV3d lirvask_camera_pos_straight;
extern const RwV3d lirvask_camera_pos_skewed;
extern const RwV3d lirvask_camera_pos_up_close;

u32 intro_done();
u32 hagvorn_intro_done();
u32 lirvask_intro_done();

// Programs of the camera process.
f32 p_intro_camera();
f32 p_hagvorn_game_camera_proc();
f32 p_hagvorn_camera_loop();
f32 p_lirvask_cam_intro();
f32 p_lirvask_game_camera_proc();
f32 p_lvk_cam_rotate_slow();
f32 p_lvk_cam_rotate_med();
f32 p_lvk_cam_rotate_fast();
f32 p_lvk_cam_front_and_centered();
f32 p_lvk_cam_up_close();

// Cuts the fight intro to the playing position; the program is left as it is.
void skip_camera_intro();
// Cuts the strength-test intro to its playing position and puts in its hold program.
void finish_hagvorn_intro();
void do_intro();
void do_hagvorn_intro();
// Swings the camera about the shell table between two mirrored points until the shuffle ends.
void lirvask_swing_cam(const RwV3d* angles, f32 radius, f32 seconds);

// Intro moves: each returns when its path has finished. Speeds start at 0 unless named.
void go_between_players_intro(const RwV3d* start, const RwV3d* end, const RwV3d* look);
void zoom_up_intro(const RwV3d* start, const RwV3d* end, const RwV3d* look, f32 seconds);
void overhead_intro(const RwV3d* start, const RwV3d* end, const RwV3d* look, f32 seconds);
void move_and_rotate_intro(const RwV3d* start, const RwV3d* end, const RwV3d* look,
                           const RwV3d* look_end, f32 seconds);
void orbit_back_to_front_intro(const RwV3d* start, const RwV3d* end, const RwV3d* centre,
                               f32 seconds);
void approach_and_orbit_intro(const RwV3d* start, const RwV3d* end, const RwV3d* centre);
void approach_rear_and_orbit_to_front_intro(const RwV3d* end);
void pan_front_and_back_intro();

// ---- victory, kick and killing-blow shots ----

struct victory_camera_setup {
    f32 look_distance;
    f32 look_bearing; // radians from the winner's facing
    f32 end_height;   // absolute
    f32 side_angle;
    f32 look_height; // above the winner's origin
    s32 pan_ticks;
    f32 seconds;
    qxproc_code program;
};
inline constexpr s32 NUM_VICTORY_CAMERAS = 15;
extern const victory_camera_setup victory_camera_setup_data[NUM_VICTORY_CAMERAS];

struct killing_blow_camera {
    f32 start_angle, start_radius, start_height;
    f32 end_angle, end_radius, end_height;
    f32 look_height;
    s32 sweep_ticks;
    s32 hold_ticks;
};
inline constexpr s32 NUM_KILLING_BLOW_CAMERAS = 1;
extern const killing_blow_camera killing_blow_camera_parameters[NUM_KILLING_BLOW_CAMERAS];

// The running fighter is the winner (n outside the table: row 0).
void do_victory_camera(s32 n);
void kick_the_camera();
// For the running fighter who has just lost the last of their life; nothing otherwise.
void maybe_killing_blow_cam(s32 n);
void wait_for_killing_blow_cam();
void set_end_round_camera_done(s32 value);
u32 end_round_camera_done();

f32 generic_victory_camera();
f32 uzgrath_victory_camera();
f32 kick_camera();
f32 p_killing_blow_cam();

// ---- quest-map and vault cameras ----

extern const RwV3d keldross_start_position;
extern const RwV3d keldross_angle;
extern u32 keldross_intro_finished;

f32 p_journey_map_camera_proc();
f32 p_journey_map_intro();
f32 p_redeem_zentharo_camera_proc();
f32 keldross_camera_loop();
void finish_keldross_intro();
u32 keldross_intro_done();
void do_keldross_intro();

// ---- attract camera ----

struct attract_cam_data {
    RwV3d scratch; // the sweep's smoothed centre, the fly-by's velocity
    qxobj* chased; // the chase style's fighter
    f32 sweep_rate;
    f32 sweep_radius;
    f32 sweep_angle;
    f32 sweep_height;
    qxobj* camera;
    RwV3d look_target;
    RwV3d destination;
    RwV3d angles;
    f32 move_rate;
    f32 turn_rate;
    s32 style; // -1 before the first
    s32 ticks_left;
};

using attract_cam_fn = void (*)(attract_cam_data* data);
struct attract_cam_setup {
    attract_cam_fn setup;
    attract_cam_fn update;
    attract_cam_fn move;
    attract_cam_fn glitch_move; // the style's first tick
};
inline constexpr s32 NUM_ATTRACT_CAM_STYLES = 5;
// Row 4 (overhead) is complete but the style draw covers rows 0 to 3 only.
extern const attract_cam_setup attract_cam_setup_table[NUM_ATTRACT_CAM_STYLES];

// The demo fight's camera program; cuts between styles every 240 to 599 ticks.
f32 p_attract_camera();
// The running program's record (for inspection); 0 before the first run.
const attract_cam_data* attract_camera_state();

void attract_default_move(attract_cam_data* data);
void attract_default_glitch_move(attract_cam_data* data);
void attract_setup_radial_sweep(attract_cam_data* data);
void attract_update_radial_sweep(attract_cam_data* data);
void attract_setup_gamecam(attract_cam_data* data);
void attract_move_gamecam(attract_cam_data* data);
void attract_glitch_move_gamecam(attract_cam_data* data);
void attract_setup_chase_cam(attract_cam_data* data);
void attract_update_chase_cam(attract_cam_data* data);
void attract_setup_flyby(attract_cam_data* data);
void attract_update_flyby(attract_cam_data* data);
void attract_move_flyby(attract_cam_data* data);
void attract_setup_default(attract_cam_data* data);
void attract_update_overhead_view(attract_cam_data* data);

// ---- special-move shot, knock-out slow motion, camera scripts ----

inline constexpr u32 PID_CAMERA_SCRIPT = 0x9006;
inline constexpr s32 PRIORITY_CAMERA_SCRIPT = 25;
inline constexpr u32 PID_MATRIX_CAM = 0x9007;
inline constexpr s32 PRIORITY_MATRIX_CAM = 4;

struct smc_data_t {
    qxitem fighter;
    f32 angle;      // around the fighter, from its facing (negated on the left)
    f32 distance;   // on the ground plane
    f32 height;     // absolute
    f32 yaw_offset; // from the fighter's facing (negated on the left)
    f32 pitch;
    s32 move_ticks;  // of the eased move, counted down
    s32 total_ticks; // the shot lasts this plus one, counted down
};
extern smc_data_t smc_data;
extern s32 cam_pause_time;

// Move ticks below 1 count as 1. Nothing in a demo fight or without a running fighter.
void special_move_cam_setup(s32 move_ticks, s32 total_ticks, s32 unused, f32 angle, f32 distance,
                            f32 height, f32 yaw_offset, f32 pitch);
void special_move_cam_end();
f32 p_special_move_cam();
// For the running fighter who has no life left, once: a request while a slow motion lives is
// ignored (it would restore a frozen speed afterwards).
void do_matrix_camera_effect(s32 delay);
f32 p_matrix_cam();

struct cmo;
struct qxpdata_camscript {
    qxhdr header;
    const cmo* script;
    u32 function;
};
// Runs the script's function in a process of its own while the camera follows the scripted
// camera's settings; the process, or 0.
qxproc* run_camera_script(const cmo* script, u32 function);
f32 p_run_camera_script();
void camscript_prewake(qxproc* proc);
void camscript_postsleep(qxproc* proc);

// ---- scripted camera ----

struct scripted_camera_data_t {
    u32 movement_mode; // 0 none, 1 radial sweep, 2 follow, 3 radial position, 4 fixed, 5 rotation
    u32 look_mode;     // 0 none, 1 focus, 2 focus + offset, 3 the fight, 4 along the fight, 5 spin
    RwV3d movement_offset; // y: the camera's height in movement modes 1, 2, 3 and 5
    RwV3d lookat_offset;   // y: the target's height in look modes 1 to 3; mode 4: (pitch, yaw)
    u32 glitch;            // this tick's move and turn at once; cleared every tick
    f32 rotation_rate;
    f32 movement_rate;
    qxobj* movement_focus;
    qxobj* lookat_focus;
    u32 side; // the victim is to the attacker's right as the camera sees them
    f32 fight_bearing;
    RwV3d fight_direction;
    // Sweep: rate, distance, angle, rate min, max, step, distance step, min, max. Radial
    // position: distance [1], angle [2]. Rotation: centre [0..2], offset [3..5], rate [7],
    // radius [8].
    f32 p[9];
};
extern scripted_camera_data_t scripted_camera_data;

void camera_set_movement_mode(s32 mode);
void camera_set_look_mode(s32 mode);
void camera_set_movement_offset(f32 x, f32 y, f32 z);
void camera_set_lookat_offset(f32 x, f32 y, f32 z);
void camera_set_glitch_flag();
void camera_set_rotation_rate(f32 rate);
void camera_set_movement_rate(f32 rate);
void camera_set_movement_focus(qxobj* obj);
void camera_set_lookat_focus(qxobj* obj);
void camera_setup_radial_position(f32 distance, f32 angle, f32 height);
void camera_setup_radial_sweep(f32 rate_min, f32 rate_max, f32 rate_step, f32 distance_step,
                               f32 distance_min, f32 distance_max, f32 rate, f32 distance,
                               f32 angle);
void camera_setup_tightrope_angle_offset(f32 pitch, f32 yaw_offset);
// Frames below 1 count as 1.
void camera_setup_simple_rotation(s32 frames, f32 angle);
void camera_special_function(s32 code);
// Unpause restores the speed pause found (1.2 at 50 Hz), without one the display's speed.
void camera_pause_player();
void camera_unpause_player();
qxobj* camera_get_victim();
void camera_set_victim(qxobj* obj);
qxobj* camera_get_attacker();
void camera_set_attacker(qxobj* obj);
s32 is_a_to_the_right_of_b(const RwV3d* a, const RwV3d* b);
void init_scripted_camera();
f32 p_scripted_camera();
