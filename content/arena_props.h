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

// The props of the section with that identifier at their entries; animated-texture frames are
// appended after the section's last entry. Other sections are left alone.
void place_arena_props(u32 section_id, std::vector<section_entry>* entries);

// True for the animation sections of the crowd skeleton ("drum_arena_anims", "hagvorn_anims",
// "lirvask_anims", and the oarsmen's "seabeast_anims").
bool is_crowd_anim_section(const std::string& file_name);
// Their records: seated, standing and walking idles, the drummers' loops and strikes.
std::vector<anim_desc> crowd_anims(const std::string& file_name, u32 count);

} // namespace content
