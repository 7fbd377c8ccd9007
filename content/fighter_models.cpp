// Invented models of the built-in disc (the game fixes only the tags of the bones and what the
// rig's tables expect of the body bones: mirror pairs, ground contacts, the shadow's bones):
// - the fighter: a figure about 1.76 units tall standing on y = 0, facing +z, its left side on
//   +x, shaped and dressed by its look (content/fighter_body.cpp, content/fighter_looks.def)
//   over one skeleton shared by the whole cast. Its hierarchy hangs on frame 1, the identity
//   below the clump's frame, and holds the 48 body tags (tag 0x1000 + i is body bone i of the
//   table below, i = 46 and 47 being 0x1036 and 0x1037), the ten face tags 0x1-0xA under the
//   head and 36 cloth tags 0x2001-0x2024 in six chains of six hanging behind the pelvis, which
//   carry the look's cloth. A bone sits at the joint it turns and skins the limb part below
//   it (bone 4, the left knee, turns the shin). Left and right bones are the pairs the mirror
//   map swaps, each pair's bind positions mirror images in x, the unpaired ones (0, 3, 6, 9,
//   13, 16) on x = 0. Bind rotations are the identity: every skin-to-bone matrix is the
//   translation by minus the bone's bind position. Body bones the skin leaves out (twists,
//   most finger joints, toe ends) are small nodes near their parents. Bones 38 and 39 are at
//   the hands (the ring fingers' second joints), where the rig's ground contacts and the
//   effects that show at a hand expect them; 24 and 25 the wrists, 36 and 37 the fists.
// - props: a flat slab (2 x 0.2 x 2) with a unit block on it; the block takes the colour, the
//   slab a darker shade of it.
#include "content/fighter_models.h"

#include "content/fighter_body.h"
#include "content/model_chunks.h"
#include "content/packed_model_writer.h"

namespace content {

namespace {

struct tree_bone {
    s32 id;
    s32 parent; // list index, -1 for the root
    std::array<f32, 3> bind;
};

// The left (or unpaired) body bones in index order; a right bone is its left one mirrored.
struct left_bone {
    s32 index;
    s32 parent;
    std::array<f32, 3> bind;
};
const left_bone kBody[] = {
    {0, -1, {0, 1.0f, 0}},             // pelvis
    {1, 0, {0.1f, 0.95f, 0}},          // hip (thigh)
    {3, 0, {0, 1.1f, 0}},              // lower spine
    {4, 1, {0.1f, 0.52f, 0}},          // knee (shin)
    {6, 3, {0, 1.2f, 0}},              // middle spine
    {7, 4, {0.1f, 0.08f, 0}},          // ankle (foot)
    {9, 6, {0, 1.3f, 0}},              // chest
    {10, 7, {0.1f, 0.05f, 0.13f}},     // toe (ball of the foot)
    {12, 9, {0.08f, 1.44f, 0}},        // clavicle
    {13, 9, {0, 1.5f, 0}},             // neck
    {15, 12, {0.22f, 1.44f, 0}},       // shoulder (upper arm)
    {16, 13, {0, 1.58f, 0}},           // head
    {18, 15, {0.46f, 1.44f, 0}},       // elbow (forearm)
    {20, 18, {0.57f, 1.44f, 0}},       // forearm twist
    {22, 15, {0.34f, 1.44f, 0}},       // upper-arm twist
    {24, 18, {0.68f, 1.44f, 0}},       // wrist (hand)
    {26, 24, {0.74f, 1.44f, 0.025f}},  // index finger
    {28, 24, {0.745f, 1.44f, 0.005f}}, // middle finger
    {30, 24, {0.74f, 1.44f, -0.02f}},  // ring finger
    {32, 24, {0.70f, 1.43f, 0.045f}},  // thumb
    {34, 26, {0.765f, 1.44f, 0.025f}}, // index, second joint
    {36, 28, {0.77f, 1.44f, 0.005f}},  // middle, second joint
    {38, 30, {0.76f, 1.44f, -0.02f}},  // ring, second joint (the hand's point effects use)
    {40, 10, {0.1f, 0.04f, 0.17f}},    // toe end
    {42, 32, {0.72f, 1.43f, 0.06f}},   // thumb, second joint
    {44, 1, {0.1f, 0.74f, 0}},         // thigh twist
    {46, 4, {0.1f, 0.31f, 0}},         // calf twist
};

// The face under the head: 0x1 the jaw, 0x2 and 0x3 the mouth's corners, 0x4 and 0x5 the
// lips, 0x6 the nose, 0x7 and 0x8 the brows, 0x9 and 0xA the eyes (left first).
const std::array<f32, 3> kFace[10] = {
    {0, 1.59f, 0.05f},     {0.025f, 1.605f, 0.1f}, {-0.025f, 1.605f, 0.1f}, {0, 1.615f, 0.105f},
    {0, 1.595f, 0.105f},   {0, 1.65f, 0.11f},      {0.035f, 1.70f, 0.1f},   {-0.035f, 1.70f, 0.1f},
    {0.035f, 1.67f, 0.1f}, {-0.035f, 1.67f, 0.1f},
};

// Unpaired bones lie on x = 0. The right bone of a left one is the next index but for the
// clavicles and the shoulders, whose pairs hold the neck and the head between them.
bool paired(const left_bone& b) {
    return b.bind[0] != 0.0f;
}
s32 right_of(s32 left) {
    return left == 12 || left == 15 ? left + 2 : left + 1;
}

// Every bone in list order: 48 body, 10 face, 36 cloth.
std::vector<tree_bone> all_bones() {
    std::vector<tree_bone> b(48);
    for (const left_bone& l : kBody) {
        b[static_cast<std::size_t>(l.index)] = {0x1000 + l.index, l.parent, l.bind};
        if (!paired(l)) continue;
        // A right bone hangs on the right one of its parent where that is paired.
        s32 parent = l.parent;
        for (const left_bone& p : kBody)
            if (p.index == l.parent && paired(p)) parent = right_of(l.parent);
        const s32 r = right_of(l.index);
        b[static_cast<std::size_t>(r)] = {0x1000 + r, parent, {-l.bind[0], l.bind[1], l.bind[2]}};
    }
    b[46].id = 0x1036;
    b[47].id = 0x1037;
    for (s32 f = 0; f < 10; ++f)
        b.push_back({1 + f, 16, kFace[f]});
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

model_desc fighter_model(const fighter_look& look, const std::string& head_texture,
                         const std::string& body_texture) {
    const skeleton& s = the_skeleton();
    model_desc m;
    m.frames.resize(2);
    m.frames[1].parent = 0;
    m.frames[1].node_id = s.nodes[0].id;
    m.frames[1].nodes = s.nodes;
    // Matrices in the clump's space: the skin is placed by its atomic's frame.
    m.frames[1].hierarchy_flags = 0x4000;
    model_geometry g = fighter_body(look, head_texture, body_texture);
    for (std::size_t n = 0; n < s.order.size(); ++n) {
        const tree_bone& b = s.list[static_cast<std::size_t>(s.order[n])];
        std::array<f32, 16> stb = {1, 0, 0, 0, 0,          1,          0,          0,
                                   0, 0, 1, 0, -b.bind[0], -b.bind[1], -b.bind[2], 1};
        g.skin.skin_to_bone.push_back(stb);
    }
    m.geometries.push_back(std::move(g));
    m.atomics.push_back({1, 0, 0x05, 1}); // part id 1
    return m;
}

s32 fighter_mirror_id(s32 id) {
    if (id < 0x1000 || id >= 0x2000) return id;
    const s32 index = id == 0x1036 ? 46 : id == 0x1037 ? 47 : id - 0x1000;
    for (const left_bone& l : kBody) {
        if (!paired(l)) continue;
        const s32 r = right_of(l.index);
        const s32 other = index == l.index ? r : index == r ? l.index : -1;
        if (other >= 0) return other == 46 ? 0x1036 : other == 47 ? 0x1037 : 0x1000 + other;
    }
    return id;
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

section_entry fighter_model_entry(const fighter_look& look, const std::string& head_texture,
                                  const std::string& body_texture, s32 first, s32 last) {
    return stream_model_entry(fighter_model(look, head_texture, body_texture), first, last);
}

section_entry packed_fighter_model_entry(const fighter_look& look, const std::string& texture,
                                         u32 tex_w, u32 tex_h, u32 colour) {
    // The reflection: the same figure in the colour given, one texture of its own.
    model_desc m = fighter_model(look, texture, texture);
    for (model_material& mat : m.geometries[0].materials) {
        mat.r = static_cast<u8>(colour >> 16);
        mat.g = static_cast<u8>(colour >> 8);
        mat.b = static_cast<u8>(colour);
    }
    section_entry e;
    e.type_word = SEC_TYPE_PACKED_MODEL;
    e.data = write_packed_model(m, texture, tex_w, tex_h, 0xFFFFFF);
    return e;
}

section_entry prop_model_entry(u32 colour, const std::string& texture, s32 first, s32 last) {
    return stream_model_entry(prop_model(colour, texture), first, last);
}

} // namespace content
