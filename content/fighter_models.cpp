// Invented models of the built-in disc (the game fixes only the tags of the bones):
// - the fighter: a figure about 1.7 units tall standing on y = 0, facing +z, made of boxes
//   (pelvis, spine, chest, neck, head, upper arms, forearms, hands, thighs, shins, feet), each
//   skinned wholly to one bone. Its hierarchy hangs on frame 1, the identity below the clump's
//   frame, and holds the 48 body tags 0x1000-0x102D, 0x1036, 0x1037 (tag 0x1000 + i is body
//   bone i of the table below, i = 46 and 47 being 0x1036 and 0x1037), the ten face tags
//   0x1-0xA under the head and 36 cloth tags 0x2001-0x2024 in six chains of six hanging
//   behind the pelvis, each carrying a thin plate (0.048 x 0.084): together a back flap. Bind rotations are the identity: every skin-to-bone matrix is the
//   translation by minus the bone's bind position. Bones 21-47 of the body are small nodes
//   without boxes (fingers, twist and helper bones), placed near their parents.
// - props: a flat slab (2 x 0.2 x 2) with a unit block on it; the block takes the colour, the
//   slab a darker shade of it.
#include "content/fighter_models.h"

#include "content/model_chunks.h"
#include "content/packed_model_writer.h"

namespace content {

namespace {

struct body_bone {
    s32 parent;
    std::array<f32, 3> bind;
    std::array<f32, 3> half;   // half extents of its box (0: no box)
    std::array<f32, 3> centre; // of the box, from the bind position
};

// Body bones in tag order (tag 0x1000 + index, the last two 0x1036 and 0x1037).
const body_bone kBody[21] = {
    {-1, {0, 1.0f, 0}, {0.16f, 0.10f, 0.10f}, {0, 0, 0}},              // 0 pelvis
    {0, {0, 1.12f, 0}, {0.15f, 0.08f, 0.09f}, {0, 0.04f, 0}},          // 1 spine
    {0, {0.1f, 0.95f, 0}, {0.07f, 0.21f, 0.07f}, {0, -0.21f, 0}},      // 2 left thigh
    {2, {0.1f, 0.52f, 0}, {0.06f, 0.21f, 0.06f}, {0, -0.21f, 0}},      // 3 left shin
    {3, {0.1f, 0.08f, 0}, {0.05f, 0.04f, 0.11f}, {0, -0.04f, 0.05f}},  // 4 left foot
    {4, {0.1f, 0.03f, 0.15f}, {}, {}},                                 // 5 left toe
    {0, {-0.1f, 0.95f, 0}, {0.07f, 0.21f, 0.07f}, {0, -0.21f, 0}},     // 6 right thigh
    {6, {-0.1f, 0.52f, 0}, {0.06f, 0.21f, 0.06f}, {0, -0.21f, 0}},     // 7 right shin
    {7, {-0.1f, 0.08f, 0}, {0.05f, 0.04f, 0.11f}, {0, -0.04f, 0.05f}}, // 8 right foot
    {1, {0, 1.3f, 0}, {0.18f, 0.13f, 0.10f}, {0, 0.04f, 0}},           // 9 chest
    {8, {-0.1f, 0.03f, 0.15f}, {}, {}},                                // 10 right toe
    {9, {0, 1.5f, 0}, {0.04f, 0.04f, 0.04f}, {0, 0.02f, 0}},           // 11 neck
    {9, {0.08f, 1.44f, 0}, {}, {}},                                    // 12 left clavicle
    {12, {0.22f, 1.44f, 0}, {0.12f, 0.05f, 0.05f}, {0.12f, 0, 0}},     // 13 left upper arm
    {13, {0.46f, 1.44f, 0}, {0.11f, 0.04f, 0.04f}, {0.11f, 0, 0}},     // 14 left forearm
    {14, {0.68f, 1.44f, 0}, {0.05f, 0.02f, 0.04f}, {0.05f, 0, 0}},     // 15 left hand
    {11, {0, 1.58f, 0}, {0.10f, 0.12f, 0.11f}, {0, 0.06f, 0}},         // 16 head
    {9, {-0.08f, 1.44f, 0}, {}, {}},                                   // 17 right clavicle
    {17, {-0.22f, 1.44f, 0}, {0.12f, 0.05f, 0.05f}, {-0.12f, 0, 0}},   // 18 right upper arm
    {18, {-0.46f, 1.44f, 0}, {0.11f, 0.04f, 0.04f}, {-0.11f, 0, 0}},   // 19 right forearm
    {19, {-0.68f, 1.44f, 0}, {0.05f, 0.02f, 0.04f}, {-0.05f, 0, 0}},   // 20 right hand
};

struct tree_bone {
    s32 id;
    s32 parent;
    std::array<f32, 3> bind;
    std::array<f32, 3> half{};
    std::array<f32, 3> centre{};
};

// Every bone in list order: 48 body, 10 face, 36 cloth.
std::vector<tree_bone> all_bones() {
    std::vector<tree_bone> b;
    for (s32 i = 0; i < 48; ++i) {
        const s32 id = i < 46 ? 0x1000 + i : 0x1036 + (i - 46);
        if (i < 21) {
            b.push_back({id, kBody[i].parent, kBody[i].bind, kBody[i].half, kBody[i].centre});
            continue;
        }
        // Helpers: fingers on the hands, twist bones on the limbs, the rest on the head.
        static const s32 kHelperParents[27] = {15, 15, 15, 20, 20, 20, 21, 22, 23,
                                               24, 25, 26, 13, 14, 18, 19, 2,  3,
                                               6,  7,  16, 16, 16, 9,  9,  0,  0};
        const s32 parent = kHelperParents[i - 21];
        std::array<f32, 3> at = b[parent].bind;
        at[0] += at[0] > 0 ? 0.03f : at[0] < 0 ? -0.03f : 0.0f;
        at[1] += 0.01f * static_cast<f32>(i % 3);
        at[2] += 0.02f;
        b.push_back({id, parent, at});
    }
    for (s32 f = 0; f < 10; ++f) {
        const std::array<f32, 3> at = {-0.045f + 0.01f * static_cast<f32>(f), 1.62f, 0.1f};
        b.push_back({1 + f, 16, at});
    }
    for (s32 c = 0; c < 6; ++c)
        for (s32 k = 0; k < 6; ++k) {
            const s32 parent = k == 0 ? 0 : static_cast<s32>(b.size()) - 1;
            const std::array<f32, 3> at = {-0.125f + 0.05f * static_cast<f32>(c),
                                           0.95f - 0.08f * static_cast<f32>(k), -0.12f};
            b.push_back({0x2001 + c * 6 + k, parent, at});
        }
    return b;
}

struct skeleton {
    std::vector<tree_bone> list;   // list order
    std::vector<s32> order;        // node n is list[order[n]]
    std::vector<s32> node_of;      // list index -> node index
    std::vector<model_node> nodes; // ids and push/pop flags in node order
};

void depth_first(const std::vector<tree_bone>& list, s32 at, skeleton& s) {
    s.node_of[static_cast<std::size_t>(at)] = static_cast<s32>(s.order.size());
    s.order.push_back(at);
    s.nodes.push_back({list[static_cast<std::size_t>(at)].id, 0});
    const std::size_t mine = s.nodes.size() - 1;
    bool leaf = true;
    for (s32 c = 0; c < static_cast<s32>(list.size()); ++c)
        if (list[static_cast<std::size_t>(c)].parent == at) {
            leaf = false;
            depth_first(list, c, s);
        }
    if (leaf) s.nodes[mine].flags |= 1; // pop
}

const skeleton& the_skeleton() {
    static const skeleton s = [] {
        skeleton k;
        k.list = all_bones();
        k.node_of.assign(k.list.size(), -1);
        depth_first(k.list, 0, k);
        // Push on every node that a later sibling follows.
        for (std::size_t n = 0; n < k.order.size(); ++n) {
            const s32 parent = k.list[static_cast<std::size_t>(k.order[n])].parent;
            for (std::size_t m = n + 1; m < k.order.size(); ++m)
                if (k.list[static_cast<std::size_t>(k.order[m])].parent == parent) {
                    k.nodes[n].flags |= 2;
                    break;
                }
        }
        return k;
    }();
    return s;
}

void add_box(model_geometry& g, std::array<f32, 3> c, std::array<f32, 3> h, u16 material,
             s32 node) {
    for (int f = 0; f < 6; ++f) {
        const int axis = f / 2;
        const f32 sign = f % 2 ? -1.0f : 1.0f;
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        const u16 base = static_cast<u16>(g.positions.size());
        static const f32 kCorner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& k : kCorner) {
            std::array<f32, 3> p = c, n = {0, 0, 0};
            p[axis] += sign * h[axis];
            p[u] += k[0] * h[u] * sign;
            p[v] += k[1] * h[v];
            n[axis] = sign;
            g.positions.push_back(p);
            g.normals.push_back(n);
            g.uvs.push_back({(k[0] + 1) * 0.5f, (k[1] + 1) * 0.5f});
            if (node >= 0) {
                g.skin.indices.push_back({static_cast<u8>(node), 0, 0, 0});
                g.skin.weights.push_back({1, 0, 0, 0});
            }
        }
        // Counter-clockwise seen from outside: (p1 - p0) x (p2 - p0) points along the normal.
        g.triangles.push_back(
            {base, static_cast<u16>(base + 1), static_cast<u16>(base + 2), material});
        g.triangles.push_back(
            {base, static_cast<u16>(base + 2), static_cast<u16>(base + 3), material});
    }
}

model_material material_of(u32 colour, const std::string& texture, u32 word) {
    model_material m;
    m.r = static_cast<u8>(colour >> 16);
    m.g = static_cast<u8>(colour >> 8);
    m.b = static_cast<u8>(colour);
    m.texture = texture;
    m.word = word;
    return m;
}

} // namespace

const std::vector<fighter_bone>& fighter_skeleton() {
    static const std::vector<fighter_bone> bones = [] {
        const skeleton& s = the_skeleton();
        std::vector<fighter_bone> out;
        for (s32 li : s.order) {
            const tree_bone& b = s.list[static_cast<std::size_t>(li)];
            out.push_back(
                {b.id, b.parent < 0 ? -1 : s.node_of[static_cast<std::size_t>(b.parent)], b.bind});
        }
        return out;
    }();
    return bones;
}

model_desc fighter_model(u32 colour, const std::string& texture) {
    const skeleton& s = the_skeleton();
    model_desc m;
    m.frames.resize(2);
    m.frames[1].parent = 0;
    m.frames[1].node_id = s.nodes[0].id;
    m.frames[1].nodes = s.nodes;
    // Matrices in the clump's space: the skin is placed by its atomic's frame.
    m.frames[1].hierarchy_flags = 0x4000;
    model_geometry g;
    g.materials.push_back(material_of(colour, texture, 1));
    for (std::size_t n = 0; n < s.order.size(); ++n) {
        const tree_bone& b = s.list[static_cast<std::size_t>(s.order[n])];
        std::array<f32, 16> stb = {1, 0, 0, 0, 0,          1,          0,          0,
                                   0, 0, 1, 0, -b.bind[0], -b.bind[1], -b.bind[2], 1};
        g.skin.skin_to_bone.push_back(stb);
        if (b.half[0] > 0)
            add_box(g, {b.bind[0] + b.centre[0], b.bind[1] + b.centre[1], b.bind[2] + b.centre[2]},
                    b.half, 0, static_cast<s32>(n));
        else if (b.id > 0x2000) // a cloth plate hanging from its bone down to the next
            add_box(g, {b.bind[0], b.bind[1] - 0.04f, b.bind[2]}, {0.024f, 0.042f, 0.006f}, 0,
                    static_cast<s32>(n));
    }
    m.geometries.push_back(std::move(g));
    m.atomics.push_back({1, 0, 0x05, 1}); // part id 1
    return m;
}

model_desc prop_model(u32 colour, const std::string& texture) {
    model_desc m;
    m.frames.resize(1);
    model_geometry slab, block;
    const u32 dark = (colour >> 1) & 0x7F7F7F;
    slab.materials.push_back(material_of(dark, "", 2));
    add_box(slab, {0, 0.1f, 0}, {1.0f, 0.1f, 1.0f}, 0, -1);
    block.materials.push_back(material_of(colour, texture, 3));
    block.materials.back().shininess = 8.0f;
    add_box(block, {0, 0.7f, 0}, {0.5f, 0.5f, 0.5f}, 0, -1);
    m.geometries.push_back(std::move(slab));
    m.geometries.push_back(std::move(block));
    m.atomics.push_back({0, 0, 0x05, 2});
    m.atomics.push_back({0, 1, 0x05, 0x80000003u}); // translucent part 3
    return m;
}

section_entry fighter_model_entry(u32 colour, const std::string& texture, s32 first, s32 last) {
    return stream_model_entry(fighter_model(colour, texture), first, last);
}

section_entry packed_fighter_model_entry(u32 colour, const std::string& texture, u32 tex_w,
                                         u32 tex_h) {
    section_entry e;
    e.type_word = SEC_TYPE_PACKED_MODEL;
    e.data = write_packed_model(fighter_model(colour, texture), texture, tex_w, tex_h, colour);
    return e;
}

section_entry prop_model_entry(u32 colour, const std::string& texture, s32 first, s32 last) {
    return stream_model_entry(prop_model(colour, texture), first, last);
}

} // namespace content
