#pragma once
// The camera shots of the finishing moves: command-script functions placed in every fighter's
// own script (content/scripts_camera.cpp lists them by function index).
#include "content/scripts_styles.h"

#include <string>

namespace content {

// The camera shots of a fighter's own script for a catalogue script name ("vezhrak.cmo"),
// placed after its special moves; "" when the name is not a fighter's own script.
std::string camera_script_source(const std::string& name);

// The shots' function names in function-table order.
inline constexpr const char* kCameraShotNames[] = {
    "cam_spiral_in",    "cam_over_shoulder", "cam_chase_victim", "cam_crane_overhead",
    "cam_freeze_orbit", "cam_side_on",       "special_swing",
};
inline constexpr unsigned kCameraShotCount = sizeof kCameraShotNames / sizeof kCameraShotNames[0];
// The own script's function index of the first shot.
inline constexpr unsigned kCameraShotBase = kOwnMoveFunctions;
// Index among the shots of the special-move shot (through _special_move_cam_setup); the ones before it
// are camera scripts for run_camera_script.
inline constexpr unsigned kSpecialSwingShot = 6;

// A fighter's finishing camera shot under the label: it frames the pair from the attacker's
// side in the dark, then circles in on the victim and holds on him for the kill. It keeps the
// camera to the end of the sequence (the screen change hands it back).
std::string finishing_camera_shot(const std::string& label);

} // namespace content
