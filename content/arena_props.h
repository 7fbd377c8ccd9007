#pragma once
// The arenas' props that a description cannot make (content/arena_props.cpp): onlookers and
// drummers skinned over a small skeleton whose nodes carry tag ids 1 to 16, ghosts, banners
// and tarpaulins with two morph targets each, the strength test's animated crowd, and the
// onlookers' animations. They lie at the entries the arena code loads them from, which the
// arenas' descriptions reserve.
#include "content/anim_writer.h"
#include "content/model_writer.h"

namespace content {

// The onlookers' skeleton: node i carries tag id i + 1 (pelvis, spine, chest, head, left arm,
// forearm, hand, right arm, forearm, hand, left thigh, shin, foot, right thigh, shin, foot).
inline constexpr u32 kCrowdBones = 16;
// The sea temple's oarsman: the crowd skeleton under a root node tagged 0x11; his animation
// section's stroke is entry 33.
inline constexpr s32 kOarsmanRootTag = 0x11;
inline constexpr u32 kOarsmanStroke = 33;
inline constexpr u32 kOarsmanAnims = 34;

// The quest map's monk: the crowd skeleton under a root node tagged 0x11 (as the oarsman's), in
// a saffron robe. His section "journey_map_anims" holds the idle pair (0, 1) and the walk (2),
// whose root carries him 54.975 units at the map's scale 30 per two cycles, each cycle's last
// 20 frames at rest, so that a walk stopped 20 frames before its end stands on its mark.
model_desc journey_monk_model();
inline constexpr f32 kMonkWalkPerCycle = 54.975f / 2.0f / 30.0f;
inline constexpr u32 kMonkWalkFrames = 56;

// The props of the section with that identifier at their entries; animated-texture frames are
// appended after the section's last entry. Other sections are left alone.
void place_arena_props(u32 section_id, std::vector<section_entry>* entries);

// True for the animation sections of the crowd skeleton ("drum_arena_anims", "hagvorn_anims",
// "lirvask_anims", and the oarsmen's "seabeast_anims").
bool is_crowd_anim_section(const std::string& file_name);
// Their records: seated, standing and walking idles, the drummers' loops and strikes; in
// "lirvask_anims" from entry 3 on the shell game's fighter animations.
std::vector<anim_desc> crowd_anims(const std::string& file_name, u32 count);

} // namespace content
