// Invented models for the weapon table and the start hooks (the game fixes only their bone
// tags and the trails' chains):
// - a weapon: a leather grip, a brass pommel and guard and a pointed steel blade along +z on
//   a chain of nine bones (tags 1 to 9, 0.1 apart), all skinned to the root so it moves
//   rigidly; its length reaches the tip anchor of its trail (0.5 without a trail). The
//   nunchaku's wooden sticks (steel-capped) ride bones 1 and 3. Part 1, every material id 1,
//   opaque. Reflections are the same, darker. Fighter 0's spear (rows 0x13 and 0x14) is a
//   long ash shaft with a steel head on the same bones, bone 0 along the shaft.
// - a trail: 26 bones (tags 0x2001 to 0x201A): the root (the rigid middle anchor), the chains
//   1-6 and 7-12 (13, and the chains 14-19 and 20-25 for the nunchaku's second stick) hanging
//   from it; a ribbon joins bone k of the tip chain to bone k + 6 of the hilt chain, each vertex
//   skinned wholly to its bone, so it draws where the trail bones are. Part 0, material 1, white,
//   translucent.
// - the heart (0x80A5/5) and the eye (0x80E8/5): one node, tag 1, part 1: a glossy crimson
//   heart with a dark top; a white eye with its iris and pupil in front.
// - fighter 12's skull (0x80B6/1): a cracked ivory cranium on its root (tag 0x4000) with black
//   sockets and nose, and a toothed jaw on a child bone (tag 0x4001) hinged below the temples,
//   which the prop animation swings open and shut; part 1, opaque. Fighter 0's skull (0x8082/3)
//   is the same cranium, thrown.
// - fighter 13's blades (0x80BB/6): a short weapon blade; fighter 19's skeleton (0x80DE/6): the
//   fighter's figure, lean and bleached bone, on the human hierarchy.
#include "content/weapon_models.h"

#include "content/fighter_models.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace content {

namespace {

struct bone_desc {
    s32 id;
    s32 parent; // list index, -1 root
    std::array<f32, 3> bind;
};

struct tree {
    std::vector<s32> node_of; // list index -> node index
    std::vector<s32> order;   // node -> list index
    std::vector<model_node> nodes;
};

void walk(const std::vector<bone_desc>& b, s32 at, tree& t) {
    t.node_of[std::size_t(at)] = s32(t.order.size());
    t.order.push_back(at);
    t.nodes.push_back({b[std::size_t(at)].id, 0});
    const std::size_t mine = t.nodes.size() - 1;
    std::vector<s32> kids;
    for (s32 c = 0; c < s32(b.size()); ++c)
        if (b[std::size_t(c)].parent == at) kids.push_back(c);
    if (kids.empty()) t.nodes[mine].flags |= 1;
    for (std::size_t k = 0; k < kids.size(); ++k) {
        const std::size_t first = t.nodes.size();
        walk(b, kids[k], t);
        if (k + 1 < kids.size()) t.nodes[first].flags |= 2;
    }
}

tree tree_of(const std::vector<bone_desc>& b) {
    tree t;
    t.node_of.assign(b.size(), -1);
    walk(b, 0, t);
    return t;
}

// A model over the bones: hierarchy on frame 1, identity bind rotations.
model_desc skinned(const std::vector<bone_desc>& b, model_geometry g, u32 atomic_word) {
    const tree t = tree_of(b);
    model_desc m;
    m.frames.resize(2);
    m.frames[1].parent = 0;
    m.frames[1].node_id = t.nodes[0].id;
    m.frames[1].nodes = t.nodes;
    m.frames[1].hierarchy_flags = 0x4000;
    for (s32 li : t.order) {
        const auto& p = b[std::size_t(li)].bind;
        g.skin.skin_to_bone.push_back({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -p[0], -p[1], -p[2], 1});
    }
    // Skin indices were given in list order: turn them into node order.
    for (auto& ix : g.skin.indices)
        ix[0] = static_cast<u8>(t.node_of[ix[0]]);
    m.geometries.push_back(std::move(g));
    m.atomics.push_back({1, 0, 0x05, atomic_word});
    return m;
}

model_material material(u32 colour, u8 alpha = 255, f32 shininess = 0.0f) {
    model_material m;
    m.r = u8(colour >> 16);
    m.g = u8(colour >> 8);
    m.b = u8(colour);
    m.a = alpha;
    m.word = 1;
    m.shininess = shininess;
    return m;
}

// A colour darkened for a reflection.
u32 dimmed(u32 c, bool dim) {
    return dim ? (c >> 1) & 0x7F7F7F : c;
}

void box(model_geometry& g, std::array<f32, 3> lo, std::array<f32, 3> hi, u8 bone, u16 mat = 0) {
    static const s32 kFaces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                     {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    static const f32 kNormals[6][3] = {{-1, 0, 0}, {1, 0, 0},  {0, -1, 0},
                                       {0, 1, 0},  {0, 0, -1}, {0, 0, 1}};
    for (s32 f = 0; f < 6; ++f) {
        const u16 base = u16(g.positions.size());
        for (s32 k = 0; k < 4; ++k) {
            const s32 c = kFaces[f][k];
            g.positions.push_back(
                {c & 1 ? hi[0] : lo[0], c & 2 ? hi[1] : lo[1], c & 4 ? hi[2] : lo[2]});
            g.normals.push_back({kNormals[f][0], kNormals[f][1], kNormals[f][2]});
            g.uvs.push_back({f32(k & 1), f32(k >> 1)});
            g.skin.indices.push_back({bone, 0, 0, 0});
            g.skin.weights.push_back({1, 0, 0, 0});
        }
        g.triangles.push_back({base, u16(base + 1), u16(base + 2), mat});
        g.triangles.push_back({base, u16(base + 2), u16(base + 3), mat});
    }
}

// A blade's point: the blade's end tapering to its tip along +z.
void point(model_geometry& g, f32 z0, f32 z1, f32 hx, f32 hy, u8 bone, u16 mat) {
    const std::array<f32, 3> tip = {0, 0, z1};
    const std::array<f32, 3> c[4] = {{-hx, -hy, z0}, {hx, -hy, z0}, {hx, hy, z0}, {-hx, hy, z0}};
    for (s32 k = 0; k < 4; ++k) {
        const auto& a = c[k];
        const auto& b = c[(k + 1) % 4];
        const std::array<f32, 3> n = {a[0] + b[0], a[1] + b[1], (z1 - z0) * 0.02f};
        const f32 l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        const u16 base = u16(g.positions.size());
        for (const auto& p : {a, b, tip}) {
            g.positions.push_back(p);
            g.normals.push_back({n[0] / l, n[1] / l, n[2] / l});
            g.uvs.push_back({0.5f, 0.5f});
            g.skin.indices.push_back({bone, 0, 0, 0});
            g.skin.weights.push_back({1, 0, 0, 0});
        }
        g.triangles.push_back({base, u16(base + 1), u16(base + 2), mat});
    }
}

std::vector<bone_desc> weapon_bone_list() {
    std::vector<bone_desc> b;
    for (s32 i = 0; i < 9; ++i)
        b.push_back({i + 1, i - 1, {0, 0, 0.1f * f32(i)}});
    return b;
}

// The heart: a glossy crimson body with a darker top; the eye: a white ball with its iris
// and pupil in front (+z).
model_desc heart_model() {
    model_geometry g;
    g.materials.push_back(material(0xC81828, 255, 16.0f));
    g.materials.push_back(material(0x701018, 255, 8.0f));
    box(g, {-0.05f, -0.05f, -0.04f}, {0.05f, 0.03f, 0.04f}, 0, 0);
    box(g, {-0.035f, 0.03f, -0.03f}, {0.035f, 0.06f, 0.03f}, 0, 1);
    return skinned({{1, -1, {0, 0, 0}}}, std::move(g), 1);
}
model_desc eye_model() {
    model_geometry g;
    g.materials.push_back(material(0xF0ECE0, 255, 24.0f));
    g.materials.push_back(material(0x20A0B0, 255, 24.0f));
    g.materials.push_back(material(0x080808));
    box(g, {-0.03f, -0.03f, -0.03f}, {0.03f, 0.03f, 0.03f}, 0, 0);
    box(g, {-0.016f, -0.016f, 0.03f}, {0.016f, 0.016f, 0.034f}, 0, 1);
    box(g, {-0.007f, -0.007f, 0.034f}, {0.007f, 0.007f, 0.036f}, 0, 2);
    return skinned({{1, -1, {0, 0, 0}}}, std::move(g), 1);
}

// Fighter 6's telescopic arm: eleven nested steel sleeves on a chain along +z (tags 1 to 11,
// 0.09 apart), each a little narrower than the one behind, brass collars at the joints and a
// three-fingered claw on the last.
model_desc tele_arm_model() {
    std::vector<bone_desc> b;
    for (s32 i = 0; i < 11; ++i)
        b.push_back({i + 1, i - 1, {0, 0, 0.09f * f32(i)}});
    model_geometry g;
    g.materials.push_back(material(0x8C949C, 255, 28.0f));
    g.materials.push_back(material(0xB08A3A, 255, 14.0f));
    g.materials.push_back(material(0x2A2C30, 255, 8.0f));
    for (s32 i = 0; i < 10; ++i) {
        const f32 r = 0.045f - 0.0025f * f32(i), z = 0.09f * f32(i);
        box(g, {-r, -r, z}, {r, r, z + 0.09f}, u8(i), 0);
        box(g, {-r - 0.004f, -r - 0.004f, z + 0.075f}, {r + 0.004f, r + 0.004f, z + 0.09f}, u8(i), 1);
    }
    const f32 z = 0.9f;
    for (f32 a : {0.0f, 2.094f, 4.189f}) {
        const f32 x = 0.02f * std::cos(a), y = 0.02f * std::sin(a);
        box(g, {x - 0.008f, y - 0.008f, z}, {x + 0.008f, y + 0.008f, z + 0.09f}, 10, 2);
    }
    return skinned(b, std::move(g), 1);
}

// Fighter 7's cut halves: the skin-coloured outside of a torso (or hips) with its seared cut
// face, charred black at the rim and raw red inside.
model_desc body_chunk_model(bool torso) {
    model_geometry g;
    g.materials.push_back(material(0xC09070, 255, 6.0f));
    g.materials.push_back(material(0x901818, 255, 16.0f));
    g.materials.push_back(material(0x201008, 255, 4.0f));
    const f32 h = torso ? 0.32f : 0.2f, y0 = torso ? 0.0f : -h;
    box(g, {-0.16f, y0, -0.1f}, {0.16f, y0 + h, 0.1f}, 0, 0);
    const f32 cut = torso ? y0 - 0.01f : y0 + h;
    box(g, {-0.15f, cut, -0.09f}, {0.15f, cut + 0.012f, 0.09f}, 0, 2);
    box(g, {-0.12f, cut - 0.002f, -0.07f}, {0.12f, cut + 0.014f, 0.07f}, 0, 1);
    return skinned({{1, -1, {0, 0, 0}}}, std::move(g), 1);
}

model_desc skull_model() {
    model_geometry g;
    g.materials.push_back(material(0xE6DCC0, 255, 12.0f)); // bone
    g.materials.push_back(material(0x140C08));             // sockets
    g.materials.push_back(material(0xF4F0E4, 255, 20.0f)); // teeth
    box(g, {-0.09f, -0.02f, -0.1f}, {0.09f, 0.13f, 0.09f}, 0, 0);     // the dome
    box(g, {-0.075f, -0.06f, 0.02f}, {0.075f, -0.02f, 0.1f}, 0, 0);   // cheeks and upper teeth
    box(g, {-0.065f, 0.02f, 0.09f}, {-0.015f, 0.065f, 0.1f}, 0, 1);   // left socket
    box(g, {0.015f, 0.02f, 0.09f}, {0.065f, 0.065f, 0.1f}, 0, 1);     // right socket
    box(g, {-0.012f, -0.015f, 0.1f}, {0.012f, 0.015f, 0.105f}, 0, 1); // the nose
    box(g, {-0.06f, -0.065f, 0.095f}, {0.06f, -0.05f, 0.105f}, 0, 2); // upper teeth
    box(g, {-0.07f, -0.11f, -0.02f}, {0.07f, -0.07f, 0.09f}, 1, 0);   // the jaw
    box(g, {-0.055f, -0.075f, 0.08f}, {0.055f, -0.062f, 0.092f}, 1, 2); // lower teeth
    return skinned({{0x4000, -1, {0, 0, 0}}, {0x4001, 0, {0, -0.05f, -0.02f}}}, std::move(g), 1);
}

// The finishing moves' gore: a heart torn out whole, two ragged lumps of flesh (raw red with
// pale fat and dark clots), and a bloodied rib curving out from its broken end.
model_desc gore_model(u32 which) {
    model_geometry g;
    g.materials.push_back(material(0x9A1020, 255, 20.0f)); // wet flesh
    g.materials.push_back(material(0xE0C8A0, 255, 6.0f));  // fat and bone
    g.materials.push_back(material(0x4A0810, 255, 30.0f)); // clotted blood
    switch (which) {
    case 0:
        box(g, {-0.06f, -0.07f, -0.05f}, {0.06f, 0.04f, 0.05f}, 0, 0);
        box(g, {-0.045f, 0.04f, -0.04f}, {0.045f, 0.075f, 0.04f}, 0, 2);
        box(g, {-0.015f, 0.075f, -0.015f}, {0.015f, 0.11f, 0.015f}, 0, 1);
        box(g, {0.02f, 0.06f, -0.01f}, {0.04f, 0.1f, 0.01f}, 0, 2);
        break;
    case 1:
        box(g, {-0.07f, -0.03f, -0.05f}, {0.06f, 0.035f, 0.045f}, 0, 0);
        box(g, {-0.05f, 0.035f, -0.03f}, {0.03f, 0.05f, 0.035f}, 0, 1);
        box(g, {0.02f, -0.045f, -0.02f}, {0.075f, 0.0f, 0.03f}, 0, 2);
        break;
    case 2:
        box(g, {-0.04f, -0.025f, -0.06f}, {0.045f, 0.03f, 0.07f}, 0, 0);
        box(g, {-0.03f, 0.03f, -0.02f}, {0.02f, 0.045f, 0.05f}, 0, 2);
        box(g, {-0.045f, -0.035f, 0.03f}, {0.0f, 0.0f, 0.08f}, 0, 1);
        break;
    default:
        // The rib: five segments bending through 70 degrees, blood at the broken end.
        for (s32 i = 0; i < 5; ++i) {
            const f32 a0 = 0.24f * f32(i), a1 = 0.24f * f32(i + 1);
            const f32 r = 0.16f;
            const f32 x0 = r * std::sin(a0), z0 = r * (1.0f - std::cos(a0));
            const f32 x1 = r * std::sin(a1), z1 = r * (1.0f - std::cos(a1));
            box(g, {std::min(x0, x1) - 0.008f, -0.012f, std::min(z0, z1) - 0.008f},
                {std::max(x0, x1) + 0.008f, 0.012f, std::max(z0, z1) + 0.008f}, 0, i == 0 ? 2 : 1);
        }
        break;
    }
    return skinned({{1, -1, {0, 0, 0}}}, std::move(g), 1);
}

// The torn limbs of fighter 20's move, each in the frame of the bone it was torn at: 0 the
// right forearm and hand (bone 21, along -x), 1 the left (bone 20, along +x), 2 the right shin
// and foot (bone 5, along -y); skin, the wet stump and a splinter of bone.
model_desc limb_model(u32 which) {
    model_geometry g;
    g.materials.push_back(material(0xB88462, 255, 8.0f));  // skin
    g.materials.push_back(material(0x8A0E1A, 255, 30.0f)); // the stump
    g.materials.push_back(material(0xE8DCC0, 255, 6.0f));  // bone
    if (which < 2) {
        const f32 d = which == 0 ? -1.0f : 1.0f;
        auto span = [d](f32 a, f32 b) { return std::array<f32, 2>{std::min(a * d, b * d), std::max(a * d, b * d)}; };
        const auto fore = span(0.0f, 0.11f), hand = span(0.11f, 0.2f), stump = span(-0.015f, 0.0f),
                   splinter = span(-0.04f, -0.015f);
        box(g, {fore[0], -0.035f, -0.035f}, {fore[1], 0.035f, 0.035f}, 0, 0);
        box(g, {hand[0], -0.045f, -0.02f}, {hand[1], 0.03f, 0.02f}, 0, 0);
        box(g, {stump[0], -0.038f, -0.038f}, {stump[1], 0.038f, 0.038f}, 0, 1);
        box(g, {splinter[0], -0.01f, -0.01f}, {splinter[1], 0.01f, 0.01f}, 0, 2);
    } else {
        box(g, {-0.045f, -0.44f, -0.045f}, {0.045f, 0.0f, 0.045f}, 0, 0);
        box(g, {-0.05f, -0.52f, -0.06f}, {0.05f, -0.44f, 0.16f}, 0, 0);
        box(g, {-0.05f, 0.0f, -0.05f}, {0.05f, 0.02f, 0.05f}, 0, 1);
        box(g, {-0.012f, 0.02f, -0.012f}, {0.012f, 0.06f, 0.012f}, 0, 2);
    }
    return skinned({{1, -1, {0, 0, 0}}}, std::move(g), 1);
}

// Fighter 14's cage, dropped over the victim's head: four iron bars and two rings, open below.
model_desc cage_model() {
    model_geometry g;
    g.materials.push_back(material(0x3A3A40, 200, 20.0f));
    g.materials.push_back(material(0x8A6A2A, 220, 12.0f));
    const f32 r = 0.16f;
    for (s32 i = 0; i < 4; ++i) {
        const f32 x = i & 1 ? r : -r, z = i & 2 ? r : -r;
        box(g, {x - 0.01f, -0.2f, z - 0.01f}, {x + 0.01f, 0.2f, z + 0.01f}, 0, 0);
    }
    for (f32 y : {-0.2f, 0.2f}) {
        box(g, {-r, y - 0.012f, -r - 0.01f}, {r, y + 0.012f, -r + 0.01f}, 0, 1);
        box(g, {-r, y - 0.012f, r - 0.01f}, {r, y + 0.012f, r + 0.01f}, 0, 1);
        box(g, {-r - 0.01f, y - 0.012f, -r}, {-r + 0.01f, y + 0.012f, r}, 0, 1);
        box(g, {r - 0.01f, y - 0.012f, -r}, {r + 0.01f, y + 0.012f, r}, 0, 1);
    }
    box(g, {-0.03f, 0.2f, -0.03f}, {0.03f, 0.26f, 0.03f}, 0, 1); // the ring it hangs by
    return skinned({{1, -1, {0, 0, 0}}}, std::move(g), 1);
}

// Fighter 14's hooked blade, held along +z from the hand.
model_desc curved_blade_model() {
    model_geometry g;
    g.materials.push_back(material(0xC8D0DC, 230, 28.0f));
    g.materials.push_back(material(0x4A2E1A));
    box(g, {-0.015f, -0.015f, -0.1f}, {0.015f, 0.015f, 0.04f}, 0, 1);
    for (s32 i = 0; i < 4; ++i) {
        const f32 z0 = 0.04f + 0.08f * f32(i), y0 = 0.012f * f32(i * i);
        box(g, {-0.006f, y0 - 0.035f, z0}, {0.006f, y0 + 0.035f, z0 + 0.085f}, 0, 0);
    }
    point(g, 0.36f, 0.46f, 0.006f, 0.03f, 0, 0);
    return skinned({{1, -1, {0, 0, 0}}}, std::move(g), 1);
}

// Fighter 16's victim's skull, the flesh eaten off: bone with dark sockets and teeth.
model_desc eaten_skull_model() {
    model_geometry g;
    g.materials.push_back(material(0xE4DCC4, 255, 10.0f));
    g.materials.push_back(material(0x201810));
    g.materials.push_back(material(0x8A1A14, 255, 24.0f));
    box(g, {-0.075f, -0.02f, -0.09f}, {0.075f, 0.12f, 0.08f}, 0, 0);   // cranium
    box(g, {-0.06f, -0.08f, 0.0f}, {0.06f, -0.02f, 0.09f}, 0, 0);      // face
    box(g, {-0.05f, 0.02f, 0.08f}, {-0.015f, 0.05f, 0.085f}, 0, 1);    // sockets
    box(g, {0.015f, 0.02f, 0.08f}, {0.05f, 0.05f, 0.085f}, 0, 1);
    box(g, {-0.04f, -0.1f, 0.04f}, {0.04f, -0.08f, 0.09f}, 0, 0);      // teeth
    box(g, {-0.03f, -0.12f, -0.03f}, {0.03f, -0.08f, 0.02f}, 0, 2);    // the torn neck
    return skinned({{1, -1, {0, 0, 0}}}, std::move(g), 1);
}

// Steel with streaks of a stain running down it, 32 by 32.
texture_desc stained_steel(const char* name, u32 stain) {
    texture_desc t;
    t.name = name;
    t.width = t.height = t.original_width = t.original_height = 32;
    t.rgba.resize(32 * 32 * 4);
    for (u32 y = 0; y < 32; ++y)
        for (u32 x = 0; x < 32; ++x) {
            const u32 streak = (x * 7 + (x >> 2) * 5) % 11;
            const bool stained = y < 8 + streak * 2;
            const u32 c = stained ? stain : 0xB8C0CC + (((x + y) & 3) * 0x020202);
            u8* p = &t.rgba[(y * 32 + x) * 4];
            p[0] = u8(c >> 16);
            p[1] = u8(c >> 8);
            p[2] = u8(c);
            p[3] = 255;
        }
    return t;
}

// Art ids the weapon table names, by id: what the entry holds and how long the blade is.
enum class kind { weapon, nunchaku, spear, trail, nunchaku_trail, reflection, heart, eye, skull };
struct art_use {
    kind what;
    f32 length;
};

const std::map<u32, art_use>& weapon_arts() {
    static const std::map<u32, art_use> arts = [] {
        std::map<u32, art_use> a;
        auto add = [&](u32 id, kind k, f32 len) {
            if (id) a.emplace(id, art_use{k, len});
        };
// clang-format off
#define WEAPON_TRAIL(name, mx, my, mz, hx, hy, hz, tx, ty, tz) const f32 name##_tip = tz;
#include "content/weapon_tbl.def"
#undef WEAPON_TRAIL
        const f32 none_tip = 0.5f;
        const f32 nunchaku_tip = 0.38f;
#define ART(section, entry) ((section) << 16 | (entry))
#define NO_ART 0u
#define WEAPON(row, model, bone, wx, wy, wz, hx, hy, hz, ax, ay, az, trail_art, anchors, refl, init,   \
               r, cx, cy, cz, spark, flash, reach, height)                                        \
    {                                                                                             \
        const bool nun = row == 0x0D;                                                             \
        const bool spear = row == 0x13 || row == 0x14;                                            \
        const f32 len = std::max(anchors##_tip, 0.3f);                                            \
        add(model, nun ? kind::nunchaku : spear ? kind::spear : kind::weapon, len);               \
        add(trail_art, nun ? kind::nunchaku_trail : kind::trail, len);                                \
        add(refl, kind::reflection, len);                                                         \
    }
#include "content/weapon_tbl.def"
#undef WEAPON
#undef ART
#undef NO_ART
        // clang-format on
        add(0x80A50005u, kind::heart, 0);
        add(0x80E80005u, kind::eye, 0);
        add(0x80B60001u, kind::skull, 0);
        return a;
    }();
    return arts;
}

} // namespace

bool gore_model_entry(u32 entry, section_entry* out) {
    if (entry < kGoreFirstEntry || entry > kGoreLastEntry) return false;
    *out = stream_model_entry(entry < kLimbFirstEntry ? gore_model(entry - kGoreFirstEntry)
                                                      : limb_model(entry - kLimbFirstEntry),
                              0, -1);
    return true;
}

// Fighter 19's skeleton: the human figure stripped lean, every surface bleached bone with the
// dark hollows of the joints, on the fighter's own hierarchy so his animations move it.
model_desc skeleton_model() {
    fighter_look bones;
    bones.code = "skeleton";
    bones.bulk = 0.55f;
    bones.shoulders = 0.8f;
    bones.head = 0.9f;
    bones.skin = 0xE6DCC0;
    bones.hair = hair_bald;
    bones.top = top_bare;
    bones.legs = legs_tights;
    bones.legs_rgb = bones.belt = bones.boots = bones.gloves = 0xD8CDB0;
    model_desc m = fighter_model(bones, "", "");
    for (model_geometry& g : m.geometries)
        for (size_t i = 0; i < g.materials.size(); ++i) {
            model_material& mat = g.materials[i];
            const u32 c = i % 3 == 2 ? 0x9C8E74 : 0xE6DCC0;
            mat.r = u8(c >> 16);
            mat.g = u8(c >> 8);
            mat.b = u8(c);
            mat.texture.clear();
            mat.shininess = 10.0f;
        }
    return m;
}

void place_finishing_props(u32 section_id, std::vector<section_entry>* e) {
    auto put = [e](u32 entry, section_entry value) {
        while (e->size() <= entry) {
            texture_desc pad;
            pad.name = "prop_pad" + std::to_string(e->size());
            e->push_back(texture_entry(pad));
        }
        (*e)[entry] = std::move(value);
    };
    if (section_id == kUlventShared) {
        put(6, stream_model_entry(cage_model(), 0, -1));
        put(7, stream_model_entry(curved_blade_model(), 0, -1));
        // The blade's stains of the victims whose blood is not red: 22 fighter 6's, 23 fighter
        // 16's, 24 fighter 22's.
        put(22, texture_entry(stained_steel("blade_stain_oil", 0x20242A)));
        put(23, texture_entry(stained_steel("blade_stain_ichor", 0x3C8A1E)));
        put(24, texture_entry(stained_steel("blade_stain_soot", 0x1A1410)));
    } else if (section_id == kZogmarShared) {
        put(5, stream_model_entry(eaten_skull_model(), 0, -1));
    } else if (section_id == kVezhrakShared) {
        put(3, stream_model_entry(skull_model(), 0, -1));
    } else if (section_id == kGozramShared) {
        put(6, stream_model_entry(weapon_blade_model(0.45f, false, false), 0, -1));
    } else if (section_id == kVolkrashShared) {
        put(6, stream_model_entry(skeleton_model(), 0, -1));
    } else if (section_id == kPelskorShared) {
        put(6, stream_model_entry(tele_arm_model(), 0, -1));
    } else if (section_id == kVostikShared) {
        put(6, stream_model_entry(body_chunk_model(false), 0, -1));
        put(7, stream_model_entry(body_chunk_model(true), 0, -1));
    } else if (section_id == kOrbelthShared) {
        put(5, stream_model_entry(eye_model(), 0, -1));
    }
}

model_desc weapon_blade_model(f32 length, bool dim, bool nunchaku) {
    model_geometry g;
    // Steel, brass and a leather-wrapped grip; the nunchaku's sticks of wood on a steel chain.
    g.materials.push_back(material(dimmed(0xC8D0DC, dim), 255, 24.0f));
    g.materials.push_back(material(dimmed(0xB08A3A, dim), 255, 12.0f));
    g.materials.push_back(material(dimmed(nunchaku ? 0x8A5A2A : 0x4A2E1A, dim)));
    if (nunchaku) {
        box(g, {-0.02f, -0.02f, 0}, {0.02f, 0.02f, 0.38f}, 0, 2);
        box(g, {-0.02f, -0.02f, 0}, {0.02f, 0.02f, 0.38f}, 2, 2);
        box(g, {-0.022f, -0.022f, 0.34f}, {0.022f, 0.022f, 0.38f}, 0, 0);
        box(g, {-0.022f, -0.022f, 0.34f}, {0.022f, 0.022f, 0.38f}, 2, 0);
    } else {
        box(g, {-0.018f, -0.018f, -0.05f}, {0.018f, 0.018f, 0.2f}, 0, 2);   // grip
        box(g, {-0.026f, -0.026f, -0.08f}, {0.026f, 0.026f, -0.05f}, 0, 1); // pommel
        box(g, {-0.1f, -0.02f, 0.2f}, {0.1f, 0.02f, 0.24f}, 0, 1);          // guard
        const f32 tip = std::max(0.3f, length - 0.08f);
        box(g, {-0.01f, -0.04f, 0.24f}, {0.01f, 0.04f, tip}, 0, 0); // blade
        point(g, tip, length, 0.01f, 0.04f, 0, 0);
    }
    return skinned(weapon_bone_list(), std::move(g), 1);
}

model_desc spear_model() {
    model_geometry g;
    // An ash shaft along +z through the root (the thrown spear flies point first), bound with
    // brass below a long leaf-shaped steel head, a steel cap at the butt.
    g.materials.push_back(material(0xC8D0DC, 255, 28.0f));
    g.materials.push_back(material(0xB08A3A, 255, 12.0f));
    g.materials.push_back(material(0x8A6038));
    box(g, {-0.014f, -0.014f, -0.55f}, {0.014f, 0.014f, 0.72f}, 0, 2);   // shaft
    box(g, {-0.018f, -0.018f, -0.6f}, {0.018f, 0.018f, -0.55f}, 0, 0);   // butt cap
    box(g, {-0.02f, -0.02f, 0.66f}, {0.02f, 0.02f, 0.74f}, 0, 1);        // binding
    box(g, {-0.008f, -0.035f, 0.74f}, {0.008f, 0.035f, 0.86f}, 0, 0);    // head
    point(g, 0.86f, 1.02f, 0.008f, 0.035f, 0, 0);
    return skinned(weapon_bone_list(), std::move(g), 1);
}

model_desc weapon_trail_model(bool nunchaku) {
    std::vector<bone_desc> b;
    b.push_back({0x2001, -1, {0, 0, 0}});
    for (s32 i = 1; i < 26; ++i) {
        // Chains start from the root at their heads 1, 7, 13, 14 and 20.
        const bool head = i == 1 || i == 7 || i == 13 || i == 14 || i == 20;
        b.push_back({0x2001 + i, head ? 0 : i - 1, {0.01f * f32(i), 0, 0}});
    }
    model_geometry g;
    g.materials.push_back(material(0xFFFFFF));
    auto ribbon = [&](s32 tip, s32 hilt) {
        for (s32 k = 0; k < 6; ++k) {
            for (s32 side : {tip + k, hilt + k}) {
                g.positions.push_back(b[std::size_t(side)].bind);
                g.normals.push_back({0, 1, 0});
                g.uvs.push_back({f32(k) / 5.0f, side == tip + k ? 0.0f : 1.0f});
                g.skin.indices.push_back({u8(side), 0, 0, 0});
                g.skin.weights.push_back({1, 0, 0, 0});
            }
        }
        const u16 base = u16(g.positions.size() - 12);
        for (u16 k = 0; k < 5; ++k) {
            const u16 a = u16(base + 2 * k);
            g.triangles.push_back({a, u16(a + 1), u16(a + 3), 0});
            g.triangles.push_back({a, u16(a + 3), u16(a + 2), 0});
        }
    };
    ribbon(1, 7);
    if (nunchaku) ribbon(20, 14);
    // Placed by its bones only: a sphere that never culls it.
    g.sphere = {0, 0, 0, 100.0f};
    model_desc m = skinned(b, std::move(g), 0x80000000u);
    return m;
}

bool weapon_model_entry(u32 section_id, u32 entry, section_entry* out) {
    const auto& arts = weapon_arts();
    auto it = arts.find(section_id << 16 | entry);
    if (it == arts.end()) return false;
    const f32 len = it->second.length;
    switch (it->second.what) {
    case kind::weapon:
        *out = stream_model_entry(weapon_blade_model(len, false, false), 0, -1);
        break;
    case kind::nunchaku:
        *out = stream_model_entry(weapon_blade_model(len, false, true), 0, -1);
        break;
    case kind::spear:
        *out = stream_model_entry(spear_model(), 0, -1);
        break;
    case kind::reflection:
        *out = stream_model_entry(weapon_blade_model(len, true, section_id == 0x80C0), 0, -1);
        break;
    case kind::trail:
        *out = stream_model_entry(weapon_trail_model(false), 0, -1);
        break;
    case kind::nunchaku_trail:
        *out = stream_model_entry(weapon_trail_model(true), 0, -1);
        break;
    case kind::heart:
        *out = stream_model_entry(heart_model(), 0, -1);
        break;
    case kind::eye:
        *out = stream_model_entry(eye_model(), 0, -1);
        break;
    case kind::skull:
        *out = stream_model_entry(skull_model(), 0, -1);
        break;
    }
    return true;
}

u32 weapon_model_last_entry(u32 section_id) {
    u32 last = 0;
    for (const auto& [id, use] : weapon_arts())
        if (id >> 16 == section_id) last = std::max(last, id & 0xFFFF);
    return last;
}

} // namespace content
