#pragma once
// The movement, guard and jump animations of the built-in disc, described as keys on the
// generated fighter's base poses; content/fighter_anims.cpp turns them into records.
#include "platform/os/OSTypes.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace content {

enum class move_base : u32 { stance, crouch, guard, tuck };

// A key: a base pose moved by (dx, dy, dz), with bones turned (bone, x, y, z degrees).
struct move_key {
    u16 frame;
    move_base base;
    std::array<f32, 3> offset;
    std::vector<std::pair<u32, std::array<f32, 3>>> bones;
};

struct move_anim {
    u32 index;
    std::string name;
    u32 frames;
    std::array<f32, 3> movement;
    std::vector<move_key> keys;
};

// The rows each section takes from here.
const std::vector<move_anim>& move_style_anims();
const std::vector<move_anim>& move_shared_anims();
const std::vector<move_anim>& move_own_anims();
// Row i of a list, or 0.
const move_anim* find_move_anim(const std::vector<move_anim>& list, u32 index);

} // namespace content
