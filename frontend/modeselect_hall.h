#pragma once
// The mode-select hall's moving parts: the three doors that open when a mode is chosen, the
// camera's recorded flight through the open door, and the six flickering point lights along
// the walls. Each is a process that moves sub-objects of the hall's models; the object system
// adds a sub-object's velocity and spin, scaled by the game speed, every tick.
#include "kernel/qx_struct.h"
#include "platform/kit3d/rwcore.h"
#include "render/light.h"

struct qxobj;

inline constexpr u32 PID_DRAGON_DOOR = 0x2045;
inline constexpr u32 PID_HALL_DOOR = 0x206D;
inline constexpr u32 PID_SCRIPTED_CAMERA_MOVE = 0x206E;
inline constexpr u32 PID_HALL_LIGHTS = 0x203D;
inline constexpr u32 SND_HALL_DOOR_KNOCK = 1143;

// Parts of the hall's models.
inline constexpr u32 HALL_DRAGON_DOOR = 23;
inline constexpr u32 HALL_TRAP_DOOR = 54;
inline constexpr u32 HALL_LEFT_LEAF_A = 50;
inline constexpr u32 HALL_LEFT_LEAF_B = 51;
// The camera rig in the hall's section.
inline constexpr u32 HALL_CAMERA_RIG_ART = 0x1280002;

// The six lights.
inline constexpr s32 NUM_HALL_LIGHTS = 6;
extern const light_def hol_pt_light;
extern const RwV3d light_positions[NUM_HALL_LIGHTS];
struct msel_light_item {
    qxitem item; // the light's carrier object
    f32 max_radius;
    f32 min_radius;
    f32 rate; // radius change per tick
};
extern msel_light_item msel_light_items[NUM_HALL_LIGHTS];

// The hall's camera animation of a mode (0 THE KELDROSS, 1 ARCADE, VERSUS and PRACTICE, 2
// OSTVARIN) and the flight's length in ticks; -1 and 0 for another mode.
s32 hall_animation_of_mode(u32 mode);
s32 camera_move_ticks_of_mode(u32 mode);

f32 p_open_dragon_door();
f32 p_open_left_door();
f32 p_open_trap_door();
f32 p_do_scripted_camera_move();
f32 modeselect_point_light_effect();
void do_light_move();

// The door the mode opens (process 0x2045 or 0x206D), and the camera's flight for the mode of
// play (process 0x206E); 0 when none starts.
qxproc* start_hall_door(u32 mode);
qxproc* start_scripted_camera_move();

// The steps of the moving parts, apart from the objects they move.
struct left_door_state {
    f32 leaf_a; // the first leaf's y angle; the second mirrors it
    u32 open;   // 1 once resting
};
// One tick after the 100-tick wait: 1 when the leaves came to rest (and the sound plays).
s32 left_door_step(left_door_state* door, f32 angle_a);

struct trap_door_state {
    f32 speed;  // x spin per tick
    f32 growth; // added to the speed every tick
    f32 rebound; // the speed of the last rebound
    s32 knocks;
    u32 above;  // counted while above the stop, until it drops back
    u32 open;   // 1 once resting
};
void trap_door_start(trap_door_state* door);
// One tick of the swing at the door's x angle: 1 when it knocked this tick. After three
// rebounds the next arrival at the stop leaves it resting open.
s32 trap_door_step(trap_door_state* door, f32 angle);

// The next radius of a flickering light; the rate turns (with a new random size) at the ends.
f32 light_radius_step(msel_light_item* light, f32 radius);
f32 hall_light_rate();
