#pragma once
// The mode-select hall's camera rig and its three recorded flights: the rig is a one-bone model
// (section 0x128 entry 2) whose root the flights move and turn; mode select copies the root
// into the camera. Flight 0 drops through the trap door into the vault's shaft (160 ticks),
// flight 1 goes down the hall through the dragon wheel's doorway (120 ticks), flight 2 waits for
// the double doors and goes through them (260 ticks).
#include "content/anim_writer.h"
#include "content/model_writer.h"

namespace content {

inline constexpr u32 HALL_SECTION = 0x128;
inline constexpr u32 HALL_CAMERA_RIG_ENTRY = 2;
inline constexpr u32 HALL_CAMERA_FLIGHTS = 3;

model_desc hall_camera_rig();
// Puts the rig at its entry of the hall's section, after the hall's two models.
void place_hall_camera_rig(u32 section_id, std::vector<section_entry>* entries);
// Flight n (0 to 2) as an animation record of the rig.
anim_desc hall_camera_flight(u32 n);

} // namespace content
