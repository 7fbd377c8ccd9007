// Figures are built of tapered limbs, each skinned rigidly to one node of the crowd skeleton and
// coloured per vertex (no texture), so that the crowds of the three animated arenas read as
// people in their clothes: drum arena villagers, strength-test farm hands, shell-game tavern
// guests, and the drummers with their red sashes. Ghosts are pale translucent wisps; banners
// and tarpaulins are cloth grids whose second morph target is the same cloth blown by the wind.
#include "content/arena_props.h"
#include "content/fighter_anims.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace content {

namespace {

using vec3 = std::array<f32, 3>;
using colour = std::array<u8, 4>;
// Single precision is enough for the angles of these models; every turn and degree conversion here
// goes through this one value.
constexpr f32 kPi = 3.14159265f;

vec3 add(vec3 a, vec3 b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
vec3 sub(vec3 a, vec3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
vec3 mul(vec3 a, f32 k) { return {a[0] * k, a[1] * k, a[2] * k}; }
vec3 cross(vec3 a, vec3 b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
f32 dot(vec3 a, vec3 b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// A zero vector has no direction, so it yields straight up instead of a division by zero. A limb
// whose two ends coincide therefore still gets a usable axis.
vec3 unit(vec3 a) {
    const f32 l = std::sqrt(dot(a, a));
    return l > 0 ? mul(a, 1.0f / l) : vec3{0, 1, 0};
}

// parent is an index into kSkeleton, -1 for the root. bind is the joint's place in model space,
// not an offset from its parent: the left forearm's y of 1.18 is measured from the ground.
struct crowd_bone {
    s32 parent;
    vec3 bind;
};
// Tag ids are the index + 1. Left is +x, the figure faces +z.
const crowd_bone kSkeleton[kCrowdBones] = {
    {-1, {0, 0.95f, 0}},        // pelvis
    {0, {0, 1.1f, 0}},          // spine
    {1, {0, 1.32f, 0}},         // chest
    {2, {0, 1.55f, 0}},         // head
    {2, {0.2f, 1.45f, 0}},      // left upper arm
    {4, {0.22f, 1.18f, 0}},     // left forearm
    {5, {0.23f, 0.93f, 0}},     // left hand
    {2, {-0.2f, 1.45f, 0}},     // right upper arm
    {7, {-0.22f, 1.18f, 0}},    // right forearm
    {8, {-0.23f, 0.93f, 0}},    // right hand
    {0, {0.1f, 0.9f, 0}},       // left thigh
    {10, {0.1f, 0.5f, 0}},      // left shin
    {11, {0.1f, 0.08f, 0}},     // left foot
    {0, {-0.1f, 0.9f, 0}},      // right thigh
    {13, {-0.1f, 0.5f, 0}},     // right shin
    {14, {-0.1f, 0.08f, 0}},    // right foot
};

// Collects one geometry shape by shape. vertex() stamps the current tint and node on what it adds,
// so both must be set before a shape is built. The position, normal, uv and colour arrays grow
// together and stay parallel; the skin arrays join them only while skinned is set.
struct mesh {
    model_geometry g;
    bool skinned = false;
    s32 node = 0;
    colour tint = {255, 255, 255, 255};

    // Returns the index of the new vertex. Triangles hold 16-bit indices, so one mesh can address
    // at most 65536 vertices.
    u16 vertex(vec3 p, vec3 n) {
        g.positions.push_back(p);
        g.normals.push_back(n);
        g.uvs.push_back({0, 0});
        // A little light from above, baked in.
        const f32 shade = 0.72f + 0.28f * std::max(0.0f, n[1]) + 0.1f * std::max(0.0f, n[2]);
        // The shade can pass 1: the normal (0, 0.8, 0.6) gives 0.72 + 0.224 + 0.06 = 1.004, and a
        // tint of 255 would become 256. The clamp keeps that within a byte. Alpha is not shaded.
        g.colours.push_back({static_cast<u8>(std::min(255.0f, tint[0] * shade)),
                             static_cast<u8>(std::min(255.0f, tint[1] * shade)),
                             static_cast<u8>(std::min(255.0f, tint[2] * shade)), tint[3]});
        // The whole weight goes to one node, which is what makes the skinning rigid. The index
        // stored is the one in kSkeleton; crowd_figure turns it into a node position once all
        // shapes are in.
        if (skinned) {
            g.skin.indices.push_back({static_cast<u8>(node), 0, 0, 0});
            g.skin.weights.push_back({1, 0, 0, 0});
        }
        return static_cast<u16>(g.positions.size() - 1);
    }
    // Wound counter-clockwise seen from where the normal points.
    void tri(u16 a, u16 b, u16 c) {
        // Compares the winding of a, b, c with the normal of vertex a alone and swaps b and c if
        // they disagree. Shapes may thus pass corners in either order, as long as that normal
        // points to the visible side.
        const vec3 f = cross(sub(g.positions[b], g.positions[a]), sub(g.positions[c], g.positions[a]));
        if (dot(f, g.normals[a]) >= 0)
            g.triangles.push_back({a, b, c, 0});
        else
            g.triangles.push_back({a, c, b, 0});
    }
    // A closed six-sided column from a (radius r0) to b (radius r1).
    void limb(vec3 a, vec3 b, f32 r0, f32 r1) {
        const vec3 axis = unit(sub(b, a));
        // The helper vector must not be nearly parallel to the axis, or the cross product shrinks
        // towards zero. An upright limb with axis (0, 1, 0) takes z as its helper, giving side (1,
        // 0, 0) and up (0, 0, 1).
        const vec3 side = unit(cross(axis, std::fabs(axis[1]) > 0.9f ? vec3{0, 0, 1} : vec3{0, 1, 0}));
        const vec3 up = cross(side, axis);
        const s32 n = 6;
        // Each of the six segments adds ten vertices of its own: four for the wall and three for
        // each end cap, so a limb costs 60. Nothing is shared, because the caps need flat normals
        // along the axis while the wall has radial ones.
        for (s32 i = 0; i < n; ++i) {
            const f32 t0 = 2 * kPi * i / n, t1 = 2 * kPi * (i + 1) / n;
            const vec3 d0 = add(mul(side, std::cos(t0)), mul(up, std::sin(t0)));
            const vec3 d1 = add(mul(side, std::cos(t1)), mul(up, std::sin(t1)));
            // The wall normals point straight out from the axis and ignore the taper. Neighbouring
            // segments have equal normals along their common edge, so the column is lit as round
            // despite its six sides.
            const u16 p = vertex(add(a, mul(d0, r0)), d0), q = vertex(add(a, mul(d1, r0)), d1);
            const u16 r = vertex(add(b, mul(d1, r1)), d1), s = vertex(add(b, mul(d0, r1)), d0);
            tri(p, q, r);
            tri(p, r, s);
            const vec3 na = mul(axis, -1);
            tri(vertex(a, na), vertex(add(a, mul(d1, r0)), na), vertex(add(a, mul(d0, r0)), na));
            tri(vertex(b, axis), vertex(add(b, mul(d0, r1)), axis), vertex(add(b, mul(d1, r1)), axis));
        }
    }
    // c is the centre and h the half sizes. Each face has four vertices of its own, 24 in all, so
    // that the edges stay sharp.
    void block(vec3 c, vec3 h) {
        for (int f = 0; f < 6; ++f) {
            // Faces come in pairs per axis, the positive side first: f = 3 gives axis 1 and sign
            // -1, the underside. The corners run the same way round on both sides of a pair, and
            // tri() turns the winding for the negative one.
            const int ax = f / 2;
            const f32 sign = f % 2 ? -1.0f : 1.0f;
            const int u = (ax + 1) % 3, v = (ax + 2) % 3;
            vec3 n = {0, 0, 0};
            n[ax] = sign;
            u16 q[4];
            static const f32 corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (int k = 0; k < 4; ++k) {
                vec3 p = c;
                p[ax] += sign * h[ax];
                p[u] += corner[k][0] * h[u];
                p[v] += corner[k][1] * h[v];
                q[k] = vertex(p, n);
            }
            tri(q[0], q[1], q[2]);
            tri(q[0], q[2], q[3]);
        }
    }
};

// Girth widens the trunk and the limbs but changes no height and no joint, so figures of any girth
// share one skeleton and its animations. The head, hands and feet keep their size. The hat colour
// is read only if hat_on is set.
struct figure_look {
    colour skin, shirt, trousers, hat;
    f32 girth; // 1 normal
    bool sash;
    bool hat_on;
};

model_material plain_material(u8 alpha = 255) {
    model_material m;
    m.a = alpha;
    return m;
}

// A person of the crowd skeleton, skinned, in its bind pose (standing, arms down). An oarsman's
// skeleton has a root node tagged 0x11 above the pelvis, and he holds his oar in his right hand.
model_desc crowd_figure(const figure_look& look, bool oarsman = false) {
    mesh m;
    m.skinned = true;
    const f32 k = look.girth;
    // Sets the node and colour for the shapes that follow, until the next call. Nodes are named by
    // kSkeleton index here, and the shapes are given in the bind pose's model space.
    auto part = [&](s32 node, colour c) {
        m.node = node;
        m.tint = c;
    };
    const auto& b = kSkeleton;
    part(0, look.trousers);
    m.block({0, 0.95f, 0}, {0.17f * k, 0.09f, 0.11f * k});
    part(1, look.shirt);
    m.limb({0, 1.0f, 0}, b[2].bind, 0.15f * k, 0.17f * k);
    part(2, look.shirt);
    m.limb(b[2].bind, {0, 1.48f, 0}, 0.18f * k, 0.2f * k);
    m.block({0, 1.44f, 0}, {0.22f * k, 0.05f, 0.11f * k});
    if (look.sash) {
        part(1, {180, 30, 25, 255});
        m.block({0, 1.08f, 0}, {0.17f * k, 0.05f, 0.13f * k});
    }
    part(3, look.skin);
    m.limb({0, 1.5f, 0}, {0, 1.57f, 0}, 0.05f, 0.05f);
    m.block({0, 1.67f, 0.01f}, {0.09f, 0.11f, 0.1f});
    part(3, {40, 30, 25, 255});
    m.block({0, 1.75f, -0.02f}, {0.095f, 0.04f, 0.095f}); // hair
    if (look.hat_on) {
        part(3, look.hat);
        m.block({0, 1.8f, 0}, {0.15f, 0.012f, 0.15f});
        m.block({0, 1.84f, 0}, {0.09f, 0.04f, 0.09f});
    }
    // Side 0 is the left, with the arm from 4 and the leg from 10; side 1 is the right, from 7 and
    // 13. Both chains have consecutive indices, so + 1 and + 2 reach the next joints. Reordering
    // kSkeleton would break this.
    for (s32 side = 0; side < 2; ++side) {
        const s32 arm = side ? 7 : 4;
        part(arm, look.shirt);
        m.limb(b[arm].bind, b[arm + 1].bind, 0.06f * k, 0.05f * k);
        part(arm + 1, look.skin);
        m.limb(b[arm + 1].bind, b[arm + 2].bind, 0.045f * k, 0.04f * k);
        part(arm + 2, look.skin);
        m.block(add(b[arm + 2].bind, {0, -0.06f, 0.01f}), {0.03f, 0.06f, 0.04f});
        const s32 leg = side ? 13 : 10;
        part(leg, look.trousers);
        m.limb(b[leg].bind, b[leg + 1].bind, 0.085f * k, 0.065f * k);
        part(leg + 1, look.trousers);
        m.limb(b[leg + 1].bind, b[leg + 2].bind, 0.06f * k, 0.05f * k);
        part(leg + 2, {60, 40, 30, 255});
        m.block(add(b[leg + 2].bind, {0, -0.04f, 0.06f}), {0.05f, 0.04f, 0.12f});
    }
    if (oarsman) {
        // The oar's loom rests against his chest and sweeps with his lean.
        part(2, {120, 90, 55, 255});
        const vec3 grip = {0.25f, 1.15f, 0.4f};
        const vec3 tip = {-3.0f, -0.7f, 0.6f};
        m.limb(grip, tip, 0.035f, 0.03f);
        m.block(add(tip, {-0.3f, -0.1f, 0.02f}), {0.35f, 0.04f, 0.14f});
    }
    m.g.materials.push_back(plain_material());
    const u32 root_nodes = oarsman ? 1 : 0;
    // The extra root stands at the origin, so its matrix is the identity. It has to come first,
    // because the reordering below copies the first root_nodes matrices unchanged.
    if (oarsman) m.g.skin.skin_to_bone.push_back({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    // The bind pose has no rotations, so the inverse of a joint's bind matrix is just the
    // translation back to the origin, kept in the last four of the 16 numbers. The head, at y
    // 1.55, gets -1.55.
    for (const crowd_bone& bone : kSkeleton)
        m.g.skin.skin_to_bone.push_back(
            {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -bone.bind[0], -bone.bind[1], -bone.bind[2], 1});
    model_desc d;
    d.frames.resize(2);
    d.frames[1].parent = 0;
    d.frames[1].node_id = 1;
    // Node order is depth first; push on nodes a later sibling follows, pop on leaves.
    std::vector<s32> order;
    // Lists a node before its children and the children by rising index. With the present table
    // the order comes out as 0 to 15, the same as the table; the remapping below keeps the figure
    // right if the table is ever arranged differently.
    std::function<void(s32)> visit = [&](s32 at) {
        order.push_back(at);
        for (s32 c = 0; c < static_cast<s32>(kCrowdBones); ++c)
            if (kSkeleton[c].parent == at) visit(c);
    };
    visit(0);
    // The root goes in ahead of the pelvis, its single child, with no flags: it has children, so
    // it does not pop, and no sibling, so it does not push.
    if (oarsman) d.frames[1].nodes.push_back({kOarsmanRootTag, 0});
    for (size_t n = 0; n < order.size(); ++n) {
        // The tag is the table index + 1, whatever position the node takes in the list.
        model_node node = {order[n] + 1, 0};
        bool leaf = true;
        for (const crowd_bone& c : kSkeleton)
            if (c.parent == order[n]) leaf = false;
        if (leaf) node.flags |= 1;
        // A later node with the same parent is a sibling still to come. The head is a leaf
        // followed by both arms and gets 1 + 2 = 3; the right foot, a leaf with nothing after it,
        // gets just 1.
        for (size_t later = n + 1; later < order.size(); ++later)
            if (kSkeleton[order[later]].parent == kSkeleton[order[n]].parent) {
                node.flags |= 2;
                break;
            }
        d.frames[1].nodes.push_back(node);
    }
    d.frames[1].hierarchy_flags = 0x4000;
    // The skin's matrices follow node order.
    std::vector<std::array<f32, 16>> stb(m.g.skin.skin_to_bone.begin(),
                                         m.g.skin.skin_to_bone.begin() + root_nodes);
    for (s32 i : order) stb.push_back(m.g.skin.skin_to_bone[root_nodes + i]);
    m.g.skin.skin_to_bone = stb;
    // node_of is the inverse of order: from a table index to a position in the node list, counting
    // the oarsman's root. His pelvis goes from 0 to 1, his right foot from 15 to 16.
    std::vector<u8> node_of(kCrowdBones);
    for (size_t n = 0; n < order.size(); ++n) node_of[order[n]] = static_cast<u8>(n + root_nodes);
    // Just the first of the four indices is rewritten, as the other three have weight 0. This must
    // run once, after all shapes are built: before it the indices refer to kSkeleton, after it to
    // the node list.
    for (auto& idx : m.g.skin.indices) idx[0] = node_of[idx[0]];
    d.geometries.push_back(std::move(m.g));
    d.atomics.push_back({1, 0, 0x05, 1});
    return d;
}

// A wisp: a hooded head over a body that thins to a trailing tail; target 1 leans and
// stretches it.
model_desc ghost_model(colour tint, f32 size) {
    mesh m;
    m.tint = tint;
    const s32 rings = 8, sides = 10;
    // The sine is 0 at both ends, which leaves a radius of 0.08 of the size at the crown and at
    // the tail. In between the body swells to about 0.44 of the size at t = 0.5, and the last
    // factor slims the lower half.
    auto radius = [&](f32 t) { return size * (0.08f + 0.55f * std::sin(kPi * std::pow(1 - t, 0.7f)) * (0.4f + 0.6f * (1 - t))); };
    std::vector<u16> idx;
    // Nine rings of ten vertices, so vertex s of ring r is idx[r * sides + s]. Heights run from
    // 1.6 sizes at the top to -1 size at the tail: for size 1.2, from 1.92 down to -1.2.
    for (s32 r = 0; r <= rings; ++r) {
        const f32 t = static_cast<f32>(r) / rings; // 0 the top, 1 the tail
        const f32 y = size * (1.6f - 2.6f * t);
        for (s32 s = 0; s < sides; ++s) {
            const f32 a = 2 * kPi * s / sides;
            const vec3 n = unit({std::sin(a), 0.3f, std::cos(a)});
            idx.push_back(m.vertex({radius(t) * std::sin(a), y, radius(t) * std::cos(a)}, n));
        }
    }
    for (s32 r = 0; r < rings; ++r)
        for (s32 s = 0; s < sides; ++s) {
            // The modulo joins the last side to the first and closes the body: for s = 9 the
            // neighbour is 0, not the first vertex of the next ring.
            const u16 a = idx[r * sides + s], b = idx[r * sides + (s + 1) % sides];
            const u16 c = idx[(r + 1) * sides + (s + 1) % sides], d = idx[(r + 1) * sides + s];
            m.tri(a, b, c);
            m.tri(a, c, d);
        }
    // Dark eye sockets on the hood.
    m.tint = {20, 30, 40, tint[3]};
    m.block({size * 0.12f, size * 1.25f, radius(0.15f) * 0.95f}, {size * 0.05f, size * 0.05f, 0.01f});
    m.block({-size * 0.12f, size * 1.25f, radius(0.15f) * 0.95f}, {size * 0.05f, size * 0.05f, 0.01f});
    // A morph target needs one position and one normal per vertex, so it is made after the eye
    // sockets, which then move along with the hood.
    model_morph_target drift;
    for (size_t i = 0; i < m.g.positions.size(); ++i) {
        const vec3 p = m.g.positions[i];
        // Depth below the top, 0 at the crown and 1 at the tail; the clamp guards against
        // rounding. The crown stays put, the tail moves 0.5 sizes sideways and 0.25 down, and
        // halfway the body bulges 0.3 sizes forward.
        const f32 below = std::clamp((size * 1.6f - p[1]) / (2.6f * size), 0.0f, 1.0f);
        drift.positions.push_back({p[0] + 0.5f * size * below * below, p[1] - 0.25f * size * below,
                                   p[2] + 0.3f * size * std::sin(below * kPi)});
        drift.normals.push_back(m.g.normals[i]);
    }
    m.g.morph_targets.push_back(drift);
    m.g.materials.push_back(plain_material(tint[3]));
    model_desc d;
    d.frames.resize(1);
    d.geometries.push_back(std::move(m.g));
    d.atomics.push_back({0, 0, 0x05, 0});
    return d;
}

// A cloth grid of w by h from a pole: hanging (a banner, in x y from its top edge) or spread
// flat (a tarpaulin, in x z); target 1 is the cloth in the wind.
model_desc cloth_model(bool banner, f32 w, f32 h, colour a, colour b) {
    mesh m;
    // Counts of cells, so there is one more vertex each way: 9 by 11, or 99 for one face of the
    // cloth.
    const s32 nu = 8, nv = 10;
    std::vector<u16> idx;
    for (s32 j = 0; j <= nv; ++j)
        for (s32 i = 0; i <= nu; ++i) {
            const f32 u = static_cast<f32>(i) / nu, v = static_cast<f32>(j) / nv;
            // Stripes across the cloth.
            m.tint = (j / 2) % 2 ? a : b;
            // The last two rows of vertices, 9 and 10, override the stripes and give a banner a
            // border along its lower edge.
            if (banner && j > nv - 2) m.tint = {220, 180, 60, 255};
            // A banner hangs from y = 0 down to -h. A tarpaulin sags by up to 0.35 in the middle,
            // while the sines hold its four edges at height 0, where it would be tied.
            const vec3 p = banner ? vec3{(u - 0.5f) * w, -v * h, 0.0f}
                                  : vec3{(u - 0.5f) * w, -0.35f * std::sin(kPi * u) * std::sin(kPi * v), (v - 0.5f) * h};
            idx.push_back(m.vertex(p, banner ? vec3{0, 0, 1} : vec3{0, -1, 0}));
        }
    auto at = [&](s32 i, s32 j) { return idx[j * (nu + 1) + i]; };
    // Remembers how many vertices the front has, because the loop that copies them appends to the
    // same arrays.
    const size_t front = m.g.positions.size();
    for (s32 j = 0; j < nv; ++j)
        for (s32 i = 0; i < nu; ++i) {
            m.tri(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            m.tri(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    // The back face shares nothing: the cloth shows from both sides.
    std::vector<u16> back;
    for (size_t i = 0; i < front; ++i) {
        m.tint = {m.g.colours[i][0], m.g.colours[i][1], m.g.colours[i][2], 255};
        const vec3 n = m.g.normals[i];
        back.push_back(m.vertex(m.g.positions[i], mul(n, -1)));
        // vertex() has shaded the colour a second time, and for the turned normal. The front's
        // finished colour is put back so that both sides of the cloth match.
        m.g.colours.back() = m.g.colours[i];
    }
    for (s32 j = 0; j < nv; ++j)
        for (s32 i = 0; i < nu; ++i) {
            auto bk = [&](s32 x, s32 y) { return back[static_cast<size_t>(y * (nu + 1) + x)]; };
            m.tri(bk(i, j), bk(i + 1, j + 1), bk(i + 1, j));
            m.tri(bk(i, j), bk(i, j + 1), bk(i + 1, j + 1));
        }
    model_morph_target wind;
    // Runs over front and back alike. A displacement depends on the position alone, so the two
    // faces stay together in the wind.
    for (size_t i = 0; i < m.g.positions.size(); ++i) {
        const vec3 p = m.g.positions[i];
        if (banner) {
            // 0 at the pole and 1 at the lower edge, so the top row does not move. At the bottom
            // of a banner 1.4 wide the left corner swings out by 0.18 * 1.4 * sin(2), about 0.23,
            // and the right one by sin(4), about 0.19 the other way.
            const f32 down = -p[1] / h;
            wind.positions.push_back({p[0] + 0.1f * w * down, p[1] + 0.05f * h * down * down,
                                      0.18f * w * down * std::sin(2.0f * p[0] / w + 3.0f * down)});
        } else {
            // Recovers the grid coordinates from the position by undoing the formula above. The
            // edges stay at 0 again, while the middle goes from a sag of -0.35 to about +0.33.
            const f32 u = p[0] / w + 0.5f, v = p[2] / h + 0.5f;
            wind.positions.push_back({p[0], 0.45f * std::sin(kPi * u) * std::sin(kPi * v) *
                                                (0.7f + 0.3f * std::sin(6.0f * u)),
                                      p[2]});
        }
        wind.normals.push_back(m.g.normals[i]);
    }
    m.g.morph_targets.push_back(wind);
    // The pole is added after the wind loop because that formula would bend it. Its 24 vertices
    // are appended to the target unmoved; the list in the geometry is an earlier copy, so it is
    // replaced by the longer one. Without this the target would be shorter than the mesh.
    if (banner) { // the pole it hangs from, the same in both targets
        m.tint = {90, 70, 50, 255};
        const size_t before = m.g.positions.size();
        m.block({0, 0.05f, 0}, {w * 0.55f, 0.05f, 0.05f});
        for (size_t i = before; i < m.g.positions.size(); ++i) {
            wind.positions.push_back(m.g.positions[i]);
            wind.normals.push_back(m.g.normals[i]);
        }
        m.g.morph_targets.back() = wind;
    }
    m.g.materials.push_back(plain_material());
    model_desc d;
    d.frames.resize(1);
    d.geometries.push_back(std::move(m.g));
    d.atomics.push_back({0, 0, 0x05, 0});
    return d;
}

// Frame i of the strength test's painted crowd: heads and shoulders in rows, bobbing.
texture_desc crowd_frame(u32 i, u32 frames) {
    texture_desc t;
    t.name = "hgv_crowd_" + std::to_string(i);
    t.width = t.height = t.original_width = t.original_height = 64;
    t.rgba.assign(64 * 64 * 4, 0);
    const u8 shirts[5][3] = {{150, 60, 50}, {60, 90, 140}, {170, 150, 80}, {70, 120, 60}, {120, 80, 130}};
    for (u32 y = 0; y < 64; ++y)
        for (u32 x = 0; x < 64; ++x) {
            u8* p = &t.rgba[(y * 64 + x) * 4];
            p[0] = 70; p[1] = 55; p[2] = 40; p[3] = 255; // the stand behind them
            for (u32 row = 0; row < 3; ++row)
                for (u32 c = 0; c < 5; ++c) {
                    // Over the frames the phase makes one full turn, so the frame after the last
                    // would equal frame 0 and the loop has no jump. The offsets per column and row
                    // keep the heads from bobbing in step.
                    const f32 phase = 2 * kPi * (static_cast<f32>(i) / frames + 0.37f * c + 0.61f * row);
                    // Odd rows are shifted by 6 pixels to stand in the gaps of the row before. The
                    // last head of such a row is centred at 63.7, so the texture's edge cuts it.
                    const f32 cx = 6.5f + 12.8f * c + (row % 2) * 6.0f;
                    const f32 cy = 14.0f + 19.0f * row - 2.5f * std::sin(phase);
                    const f32 dx = static_cast<f32>(x) - cx, dy = static_cast<f32>(y) - cy;
                    // Heads are discs of radius 4 and shirts are blocks below them. The last match
                    // wins, so a lower row covers the one behind it where they overlap.
                    if (dx * dx + dy * dy < 16.0f) { p[0] = 210; p[1] = 165; p[2] = 130; }
                    else if (dy > 3.0f && dy < 14.0f && std::fabs(dx) < 6.0f) {
                        const u8* s = shirts[(c + row * 2) % 5];
                        p[0] = s[0]; p[1] = s[1]; p[2] = s[2];
                    }
                }
        }
    return t;
}

// Entries between the old end and the wanted one are filled with four zero bytes. An entry already
// there is replaced, and its neighbours keep their numbers: entry 4 in an empty list makes five
// entries.
void put(std::vector<section_entry>* e, u32 entry, section_entry value) {
    while (e->size() <= entry) e->push_back(raw_entry(bytes(4, 0)));
    (*e)[entry] = std::move(value);
}

void put_model(std::vector<section_entry>* e, u32 entry, const model_desc& m) {
    put(e, entry, stream_model_entry(m, 0, -1));
}

// The values are skin, shirt, trousers, hat, girth, sash and hat_on. Looks without a hat leave its
// colour at zero, which is not read.
const figure_look kVillager1 = {{200, 150, 115, 255}, {150, 110, 60, 255}, {90, 70, 50, 255}, {170, 140, 80, 255}, 1.0f, false, true};
const figure_look kVillager2 = {{170, 120, 90, 255}, {80, 110, 150, 255}, {70, 60, 50, 255}, {0, 0, 0, 255}, 1.05f, false, false};
const figure_look kDrummer = {{150, 100, 70, 255}, {210, 190, 150, 255}, {60, 40, 30, 255}, {0, 0, 0, 255}, 1.2f, true, false};
const figure_look kFarmHand = {{210, 160, 125, 255}, {120, 140, 70, 255}, {80, 65, 45, 255}, {190, 170, 100, 255}, 1.1f, false, true};
const figure_look kOarsman = {{150, 120, 95, 255}, {60, 70, 90, 255}, {50, 45, 40, 255}, {0, 0, 0, 255}, 1.15f, true, false};
const figure_look kMonk = {{205, 150, 110, 255}, {225, 125, 30, 255}, {200, 105, 25, 255}, {0, 0, 0, 255}, 1.05f, true, false};
const figure_look kTavernGuest = {{190, 140, 110, 255}, {130, 50, 60, 255}, {50, 45, 60, 255}, {0, 0, 0, 255}, 0.95f, false, false};

} // namespace

// The second argument asks for the extra root node: monk_anim moves that root along z and counts
// its bones from it.
model_desc journey_monk_model() {
    return crowd_figure(kMonk, true);
}

// The entry numbers are fixed per arena, and whatever stood at them is replaced. A section
// identifier not listed leaves the entries as they are.
void place_arena_props(u32 section_id, std::vector<section_entry>* e) {
    switch (section_id) {
    case 0xFC: // the ghosts
        put_model(e, 2, ghost_model({190, 230, 220, 150}, 1.2f));
        put_model(e, 3, ghost_model({170, 200, 240, 130}, 1.5f));
        put_model(e, 4, ghost_model({220, 210, 250, 120}, 1.4f));
        break;
    case 0xFE: // the drum arena's onlookers, drummer, tarpaulins and banners
        put_model(e, 2, crowd_figure(kVillager1));
        put_model(e, 3, crowd_figure(kVillager2));
        put_model(e, 4, crowd_figure(kDrummer));
        put_model(e, 5, cloth_model(false, 4.0f, 3.0f, {190, 160, 110, 255}, {150, 60, 40, 255}));
        put_model(e, 6, cloth_model(false, 4.0f, 3.0f, {120, 140, 90, 255}, {200, 180, 130, 255}));
        put_model(e, 9, cloth_model(true, 1.4f, 3.2f, {170, 40, 30, 255}, {220, 180, 60, 255}));
        put_model(e, 10, cloth_model(true, 1.4f, 3.2f, {40, 70, 150, 255}, {220, 220, 210, 255}));
        break;
    case 0x108: { // the strength test's onlooker and its painted crowd
        // This comes before the counting below, since it may lengthen the list. It also guarantees
        // that entry 1 exists, so that setting it later shifts nothing.
        put_model(e, 4, crowd_figure(kFarmHand));
        u32 first = 0;
        while (first < e->size() && !(*e)[first].is_texture) ++first;
        const u32 frames = 8;
        // Frames count from the first texture entry on: they go after the last entry.
        const u32 first_frame = static_cast<u32>(e->size()) - first;
        // With 20 entries and the first texture at 12, first_frame is 8 and the new frames are
        // textures 8 to 15. They must be appended together and in order, because the animation
        // names them by a start and a count.
        for (u32 i = 0; i < frames; ++i) e->push_back(texture_entry(crowd_frame(i, frames)));
        put(e, 1, anim_texture_entry(frames, first_frame, false));
        break;
    }
    case 0x104: // the sea temple's oarsmen
        put_model(e, 4, crowd_figure(kOarsman, true));
        break;
    case 0x10E: // the shell game's guests
        put_model(e, 2, crowd_figure(kTavernGuest));
        break;
    default:
        break;
    }
}

// Matches the start of the name, so a suffix or an extension does not matter. A name added here
// but not handled in crowd_anims gets the plain sway, clap and cheer cycle.
bool is_crowd_anim_section(const std::string& file_name) {
    for (const char* s : {"drum_arena_anims", "hagvorn_anims", "lirvask_anims", "seabeast_anims",
                          "journey_map_anims"})
        if (file_name.rfind(s, 0) == 0) return true;
    return false;
}

namespace {

struct quat {
    f32 x = 0, y = 0, z = 0, w = 1;
};
// The axis must have length 1. A quaternion holds half the angle, hence 360 and not 180: 90
// degrees gives h = pi / 4.
quat axis_angle(f32 ax, f32 ay, f32 az, f32 degrees) {
    const f32 h = degrees * kPi / 360.0f;
    return {ax * std::sin(h), ay * std::sin(h), az * std::sin(h), std::cos(h)};
}
// The product turns by b first and then by a, so the order of the arguments matters.
quat qmul(const quat& a, const quat& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
// Degrees about z first, then x, then y.
quat rotation(const vec3& r) {
    return qmul(axis_angle(0, 1, 0, r[1]), qmul(axis_angle(1, 0, 0, r[0]), axis_angle(0, 0, 1, r[2])));
}

// The order must match kSkeleton, because these values become the channels' bone numbers.
enum crowd_bone_index : u32 { PELVIS, SPINE, CHEST, HEAD, L_ARM, L_FORE, L_HAND, R_ARM, R_FORE, R_HAND, L_THIGH, L_SHIN, L_FOOT, R_THIGH, R_SHIN, R_FOOT };

// Rotations in degrees about x, y and z by bone. A bone that is missing is unturned, as in the
// bind pose. root_y is the pelvis height, 0.95 when standing as in kSkeleton.
struct crowd_pose {
    f32 root_y = 0.95f;
    std::map<u32, vec3> bones;
};
// Works on a copy, so the base pose can be used again. A change replaces a bone's whole rotation
// and is not added to it: an arm given {-50, 0, 25} loses the 8 degrees it had in standing().
crowd_pose with(crowd_pose p, std::initializer_list<std::pair<u32, vec3>> changes) {
    for (const auto& [b, r] : changes) p.bones[b] = r;
    return p;
}

crowd_pose standing(f32 lean = 0) {
    crowd_pose p;
    p.bones[SPINE] = {lean, 0, 0};
    p.bones[L_ARM] = {0, 0, 8};
    p.bones[R_ARM] = {0, 0, -8};
    return p;
}
crowd_pose seated() {
    crowd_pose p;
    p.root_y = 0.5f;
    // A negative turn about x swings a hanging limb forward, towards +z. The shins turn back by
    // the same 85 degrees, so they hang straight down from the raised thighs.
    p.bones[L_THIGH] = {-85, 0, 3};
    p.bones[R_THIGH] = {-85, 0, -3};
    p.bones[L_SHIN] = {85, 0, 0};
    p.bones[R_SHIN] = {85, 0, 0};
    p.bones[L_ARM] = {-20, 0, 10};
    p.bones[R_ARM] = {-20, 0, -10};
    p.bones[L_FORE] = {-30, 0, 0};
    p.bones[R_FORE] = {-30, 0, 0};
    return p;
}

// The strength test's onlookers stand a step below the green (their rows put them at y -0.99):
// their animations carry the pelvis that much higher.
f32 g_root_lift = 0.0f;

anim_desc crowd_record(u32 index, const std::string& name, u32 frames,
                       const std::vector<std::pair<u16, crowd_pose>>& keys) {
    anim_desc a;
    a.index = index;
    a.name = name;
    a.frame_count = frames;
    anim_channel_desc root;
    root.kind = QXA_KIND_POSITION;
    root.bone = PELVIS;
    // Gathers the bones that any of the keys turns. Each gets a channel with a key at every key
    // frame, so a bone named in one pose returns to rest in the others.
    std::map<u32, bool> used;
    for (const auto& [f, p] : keys) {
        anim_key_desc k;
        k.frame = f;
        k.v = {0, p.root_y + g_root_lift, 0, 0};
        root.keys.push_back(k);
        for (const auto& [b, r] : p.bones) used[b] = true;
    }
    a.channels.push_back(root);
    for (const auto& [b, unused] : used) {
        anim_channel_desc ch;
        ch.kind = QXA_KIND_ROTATION12;
        ch.bone = b;
        for (const auto& [f, p] : keys) {
            const auto it = p.bones.find(b);
            // A bone this pose does not mention gets the identity. In \"sit nod\" the head goes
            // from 0 to 20 degrees and back, though the first pose has no entry for it.
            const quat q = it == p.bones.end() ? quat{} : rotation(it->second);
            anim_key_desc k;
            k.frame = f;
            k.v = {q.x, q.y, q.z, q.w};
            ch.keys.push_back(k);
        }
        a.channels.push_back(ch);
    }
    return a;
}

// An idle of `frames` frames that goes from a to b and back.
anim_desc there_and_back(u32 index, const std::string& name, u32 frames, const crowd_pose& a,
                         const crowd_pose& b) {
    // The last key repeats the first, so the record can loop without a jump. For 48 frames the
    // keys are at 0, 24 and 48.
    return crowd_record(index, name, frames,
                        {{0, a}, {static_cast<u16>(frames / 2), b}, {static_cast<u16>(frames), a}});
}

anim_desc crowd_anim(u32 i, bool drum) {
    const crowd_pose stand = standing();
    const crowd_pose sit = seated();
    const crowd_pose clap_open = with(stand, {{L_ARM, {-50, 0, 25}}, {R_ARM, {-50, 0, -25}}, {L_FORE, {-60, 0, -20}}, {R_FORE, {-60, 0, 20}}});
    const crowd_pose clap_shut = with(stand, {{L_ARM, {-55, 0, 5}}, {R_ARM, {-55, 0, -5}}, {L_FORE, {-70, 0, -40}}, {R_FORE, {-70, 0, 40}}});
    const crowd_pose cheer = with(stand, {{L_ARM, {0, 0, 160}}, {R_ARM, {0, 0, -160}}, {HEAD, {-15, 0, 0}}});
    const crowd_pose cheer_low = with(stand, {{L_ARM, {0, 0, 120}}, {R_ARM, {0, 0, -120}}, {HEAD, {-5, 0, 0}}});
    if (!drum) {
        // Sections other than the drum arena's repeat three animations however many entries they
        // ask for: entry 7 is a clap.
        switch (i % 3) {
        case 0:
            return there_and_back(i, "sway", 48, with(stand, {{SPINE, {0, 0, 6}}, {HEAD, {0, 10, 0}}}),
                                  with(stand, {{SPINE, {0, 0, -6}}, {HEAD, {0, -10, 0}}}));
        case 1:
            return crowd_record(i, "clap", 40, {{0, clap_open}, {5, clap_shut}, {10, clap_open}, {15, clap_shut}, {20, clap_open}, {25, clap_shut}, {30, clap_open}, {35, clap_shut}, {40, clap_open}});
        default:
            return there_and_back(i, "cheer", 32, cheer_low, cheer);
        }
    }
    switch (i) {
    case 0:
        return there_and_back(i, "sit sway", 48, with(sit, {{SPINE, {5, 0, 5}}}), with(sit, {{SPINE, {5, 0, -5}}, {HEAD, {0, 15, 0}}}));
    case 1:
        return there_and_back(i, "sit nod", 40, sit, with(sit, {{HEAD, {20, 0, 0}}, {CHEST, {8, 0, 0}}}));
    case 2:
        return there_and_back(i, "sit wave", 36, with(sit, {{R_ARM, {0, 0, -140}}}), with(sit, {{R_ARM, {0, 0, -170}}, {R_FORE, {0, 0, -40}}}));
    case 3:
        return there_and_back(i, "stand sway", 48, with(stand, {{SPINE, {0, 0, 5}}}), with(stand, {{SPINE, {0, 0, -5}}, {HEAD, {0, 12, 0}}}));
    case 4:
        return there_and_back(i, "stand cheer", 32, cheer_low, cheer);
    case 5:
        return crowd_record(i, "stand clap", 40, {{0, clap_open}, {5, clap_shut}, {10, clap_open}, {15, clap_shut}, {20, clap_open}, {25, clap_shut}, {30, clap_open}, {35, clap_shut}, {40, clap_open}});
    case 6: {
        // Arms swing against the legs: with the left thigh forward at -25 the left arm is back at
        // 25. Pose b is the mirror image, and returning to a at frame 32 completes two steps.
        const crowd_pose a = with(stand, {{L_THIGH, {-25, 0, 0}}, {R_THIGH, {20, 0, 0}}, {R_SHIN, {30, 0, 0}}, {L_ARM, {25, 0, 8}}, {R_ARM, {-25, 0, -8}}});
        const crowd_pose b = with(stand, {{R_THIGH, {-25, 0, 0}}, {L_THIGH, {20, 0, 0}}, {L_SHIN, {30, 0, 0}}, {R_ARM, {25, 0, -8}}, {L_ARM, {-25, 0, 8}}});
        return crowd_record(i, "walk", 32, {{0, a}, {16, b}, {32, a}});
    }
    case 7: { // a small drummer beating his drum, left and right
        const crowd_pose up_l = with(stand, {{L_ARM, {-80, 0, 20}}, {L_FORE, {-60, 0, 0}}, {R_ARM, {-40, 0, -20}}, {R_FORE, {-20, 0, 0}}});
        const crowd_pose up_r = with(stand, {{R_ARM, {-80, 0, -20}}, {R_FORE, {-60, 0, 0}}, {L_ARM, {-40, 0, 20}}, {L_FORE, {-20, 0, 0}}});
        return crowd_record(i, "small drums", 16, {{0, up_l}, {4, up_r}, {8, up_l}, {12, up_r}, {16, up_l}});
    }
    case 8: { // the big drummer's idle: sticks raised, breathing
        const crowd_pose ready = with(stand, {{L_ARM, {-120, 0, 25}}, {R_ARM, {-120, 0, -25}}, {L_FORE, {-30, 0, 0}}, {R_FORE, {-30, 0, 0}}, {L_THIGH, {-10, 0, 8}}, {R_THIGH, {-10, 0, -8}}, {L_SHIN, {15, 0, 0}}, {R_SHIN, {15, 0, 0}}});
        crowd_pose breath = with(ready, {{CHEST, {-5, 0, 0}}, {HEAD, {-8, 0, 0}}});
        breath.root_y = 0.93f;
        return there_and_back(i, "drum idle", 24, ready, breath);
    }
    case 9:
    case 10: { // his strikes, frame 4 the hit
        const bool left = i == 9;
        // One piece of code serves both arms. The sign of out mirrors the sideways angle, and the
        // trunk's turn is mirrored in the same way.
        const u32 arm = left ? L_ARM : R_ARM, fore = left ? L_FORE : R_FORE;
        const f32 out = left ? 25.0f : -25.0f;
        const crowd_pose ready = with(stand, {{L_ARM, {-120, 0, 25}}, {R_ARM, {-120, 0, -25}}, {L_FORE, {-30, 0, 0}}, {R_FORE, {-30, 0, 0}}});
        const crowd_pose high = with(ready, {{arm, {-170, 0, out}}, {fore, {-40, 0, 0}}, {SPINE, {-8, left ? -10.0f : 10.0f, 0}}});
        crowd_pose hit = with(ready, {{arm, {-45, 0, out * 0.5f}}, {fore, {-10, 0, 0}}, {SPINE, {15, left ? 12.0f : -12.0f, 0}}, {HEAD, {10, 0, 0}}});
        hit.root_y = 0.9f;
        // The hit pose is held from frame 4 to 7, so the blow rests for a moment before the arm
        // rises to the ready pose again.
        return crowd_record(i, left ? "strike left" : "strike right", 12, {{0, ready}, {2, high}, {4, hit}, {7, hit}, {12, ready}});
    }
    default:
        // The remainder is below 6, so the second call lands in one of the first six cases and
        // goes no deeper. Entry 11 becomes number 5, the standing clap; crowd_anims puts the index
        // right afterwards.
        return crowd_anim(i % 6 + 0, true);
    }
}

// The oarsmen's animations: a seated rest, and at OARSMAN_STROKE the stroke: reach forward
// with the oar, pull back leaning, return. Their bones table puts the 0x11 root first, so every
// crowd bone is one index further on.
anim_desc oarsman_anim(u32 i) {
    crowd_pose sit = seated();
    sit.root_y = 0.45f;
    const crowd_pose catch_ = with(sit, {{SPINE, {30, 0, 0}}, {HEAD, {-20, 0, 0}}, {L_ARM, {-85, 0, 10}}, {R_ARM, {-85, 0, -10}}, {L_FORE, {-5, 0, 0}}, {R_FORE, {-5, 0, 0}}});
    const crowd_pose drive = with(sit, {{SPINE, {-5, 0, 0}}, {L_ARM, {-60, 0, 12}}, {R_ARM, {-60, 0, -12}}, {L_FORE, {-45, 0, 0}}, {R_FORE, {-45, 0, 0}}});
    const crowd_pose finish = with(sit, {{SPINE, {-22, 0, 0}}, {HEAD, {10, 0, 0}}, {L_ARM, {-25, 0, 15}}, {R_ARM, {-25, 0, -15}}, {L_FORE, {-95, 0, 0}}, {R_FORE, {-95, 0, 0}}});
    // The pull takes frames 0 to 30 and the return the other 30, ending in the pose it began with.
    // Any index but kOarsmanStroke gives the rest.
    anim_desc a = i == kOarsmanStroke
                      ? crowd_record(i, "row", 60, {{0, catch_}, {18, drive}, {30, finish}, {60, catch_}})
                      : there_and_back(i, "rest", 48, with(sit, {{SPINE, {8, 0, 0}}}),
                                       with(sit, {{SPINE, {4, 0, 0}}, {HEAD, {0, 12, 0}}}));
    // The position channel is shifted too, so the pelvis height goes to bone 1. This matches the
    // node list that crowd_figure builds for an oarsman.
    for (anim_channel_desc& ch : a.channels) ++ch.bone;
    return a;
}

// The monk: 0 and 1 his idle pair (breathing with hands joined, a bow), 2 his walk. The root
// (bone 0, the 0x11 node) carries the walk's motion along z: two strides over the first
// kMonkWalkFrames - 20 frames, then the feet come together and he stands still.
anim_desc monk_anim(u32 i) {
    crowd_pose rest = with(standing(), {{L_ARM, {-35, 0, 20}}, {R_ARM, {-35, 0, -20}}, {L_FORE, {-80, 0, -30}}, {R_FORE, {-80, 0, 30}}});
    anim_desc a;
    if (i == 0) {
        crowd_pose breath = with(rest, {{CHEST, {-4, 0, 0}}, {HEAD, {-6, 0, 0}}});
        breath.root_y = 0.94f;
        a = there_and_back(i, "monk idle", 60, rest, breath);
    } else if (i == 1) {
        const crowd_pose bow = with(rest, {{SPINE, {30, 0, 0}}, {HEAD, {20, 0, 0}}});
        a = crowd_record(i, "monk bow", 70, {{0, rest}, {25, bow}, {45, bow}, {70, rest}});
    } else {
        // Half of the walking time. If kMonkWalkFrames were 80, a stride would be 30 and the keys
        // would fall at 0, 15, 30, 45, 60 and 80. The constant has to stay well above 20 for the
        // keys to keep rising.
        const u16 stride = (kMonkWalkFrames - 20) / 2;
        const crowd_pose l = with(rest, {{L_THIGH, {-22, 0, 0}}, {R_THIGH, {16, 0, 0}}, {R_SHIN, {26, 0, 0}}});
        const crowd_pose r = with(rest, {{R_THIGH, {-22, 0, 0}}, {L_THIGH, {16, 0, 0}}, {L_SHIN, {26, 0, 0}}});
        a = crowd_record(i, "monk walk", kMonkWalkFrames, {{0, rest}, {u16(stride / 2), l}, {stride, rest}, {u16(stride + stride / 2), r}, {u16(2 * stride), rest}, {u16(kMonkWalkFrames), rest}});
        // The shift must come before the root channel is inserted, or the root would be moved to
        // bone 1 as well. The early return below keeps the shift at the end of the function from
        // being applied a second time.
        for (anim_channel_desc& ch : a.channels) ++ch.bone;
        anim_channel_desc root;
        root.kind = QXA_KIND_POSITION;
        root.bone = 0;
        // The distance is reached at frame 2 * stride, the moment the pose is back at rest, and is
        // held to the end. Ending it at another frame would make the standing feet slide.
        for (const auto& [f, z] : {std::pair<u16, f32>{0, 0.0f}, {u16(2 * stride), kMonkWalkPerCycle}, {u16(kMonkWalkFrames), kMonkWalkPerCycle}}) {
            anim_key_desc k;
            k.frame = f;
            k.v = {0, 0, z, 0};
            root.keys.push_back(k);
        }
        a.channels.insert(a.channels.begin(), root);
        // Has to agree with the z of the last root key, since both state how far one cycle carries
        // him.
        a.total_movement = {0, 0, kMonkWalkPerCycle};
        return a;
    }
    for (anim_channel_desc& ch : a.channels) ++ch.bone;
    return a;
}

} // namespace

std::vector<anim_desc> crowd_anims(const std::string& file_name, u32 count) {
    if (file_name.rfind("journey_map_anims", 0) == 0) {
        std::vector<anim_desc> v;
        // Entries past the third repeat the walk, which carries index 2. The next loop gives each
        // record its own number.
        for (u32 i = 0; i < count; ++i) v.push_back(monk_anim(i < 3 ? i : 2));
        for (u32 i = 0; i < count; ++i) v[i].index = i;
        return v;
    }
    if (file_name.rfind("seabeast_anims", 0) == 0) {
        std::vector<anim_desc> v;
        for (u32 i = 0; i < count; ++i) v.push_back(oarsman_anim(i));
        return v;
    }
    const bool drum = file_name.rfind("drum_arena_anims", 0) == 0;
    const bool shells = file_name.rfind("lirvask_anims", 0) == 0;
    // crowd_record reads this shared value, so it has to be set before the first record is built.
    g_root_lift = file_name.rfind("hagvorn_anims", 0) == 0 ? 0.99f : 0.0f;
    std::vector<anim_desc> v;
    for (u32 i = 0; i < count; ++i) {
        // The shell game's fighters play the section's entries from 3 on.
        anim_desc a = shells && i >= kShellGameFirstAnim ? shell_game_anim(i) : crowd_anim(i, drum);
        // Overrides the index the builder stored, which can differ from the entry: the drum
        // arena's numbers wrap from 11 on.
        a.index = i;
        v.push_back(a);
    }
    // The monk and oarsman paths return before the lift is set and rely on finding it at 0.
    g_root_lift = 0.0f;
    return v;
}

} // namespace content
