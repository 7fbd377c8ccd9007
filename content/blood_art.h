#pragma once
// The fighters' blood art: the blood data blocks fitted to each costume's body, the eleven
// blood textures per fighter, and the map of what each shared art section's entries hold.
//
// A blood mesh is a set of triangle strips laid just over the skin, one strip per path, each
// running downhill (or out along an arm, from the shoulder): ten over the chest, sides and back
// of the torso and the front and back of both arms, left before right; the sweat mesh's six run
// over the brow and cheeks. Strip k's triangle i holds vertices i, i + 1 and i + 2 of the strip
// (every other one wound the other way), so consecutive triangles share an edge and a strip of n
// triangles has n + 2 vertices. Vertices are tagged with the bone whose skin they lie on.
#include "content/fighter_looks.h"
#include "content/section_writer.h"

#include <array>
#include <string>
#include <vector>

namespace content {

struct blood_vertex {
    s32 tag;
    std::array<f32, 3> pos;
};
struct blood_mesh {
    std::vector<blood_vertex> verts;
    std::vector<std::array<s32, 3>> tris;
    std::vector<std::vector<s32>> paths; // triangle indices in flow order
};

// The ten blood paths' triangle counts, in region order.
inline constexpr std::array<s32, 10> kBloodPathTargets = {20, 36, 35, 30, 12, 20, 36, 35, 30, 12};
inline constexpr std::array<s32, 6> kSweatPathTargets = {15, 17, 13, 13, 15, 17};

blood_mesh blood_body_mesh(const fighter_look& look);
blood_mesh sweat_face_mesh(const fighter_look& look);
// The big-endian blood data block (only the first ten paths are written).
bytes write_bld_art_data(const blood_mesh& mesh);
// The C++ source of the game's built-in sets, made for fighter 0's body.
std::string blood_default_source();

// What an entry of a fighter's shared art section holds.
enum class shared_claim : u8 { weapon_model, blood_data, blood_texture };
struct shared_entry {
    u32 entry;
    shared_claim what;
    s32 detail; // blood texture: the kind; blood data: the costume (0 or 1)
};
struct shared_art_map {
    u32 section_id;
    s32 fighter;
    std::vector<shared_entry> entries;
};
// One per fighter, in fighter id order.
const std::vector<shared_art_map>& shared_art_maps();
// The blood art of a shared section (blocks and textures) put at their entries.
void place_blood_art(u32 section_id, std::vector<section_entry>* entries);

// Blood texture of kind 0 to 10 (the trickle sheet, the sole print, splashes, sprays, glops,
// drops and pools), dark red with its alpha inside.
texture_desc blood_texture(s32 kind, u32 tint);

} // namespace content
