// Bones tables built from hierarchies made in code and from the generated fighter's skeleton.
#include "content/fighter_models.h"
#include "rig/plyr_table.h"
#include "tests/rig/RigFixture.h"

#include <algorithm>
#include <cmath>

namespace {

using rigtest::node;
using rigtest::tree_bone;

// The generated fighter's skeleton as a tree, without the face bones when asked, children in
// the generator's order or reversed.
std::vector<tree_bone> fighter_tree(bool face, bool reversed) {
    const auto& sk = content::fighter_skeleton();
    std::vector<tree_bone> t;
    for (const auto& b : sk) {
        if (!face && b.id >= 1 && b.id <= 10) continue;
        t.push_back(
            {b.id, b.parent < 0 ? 0 : sk[size_t(b.parent)].id, {b.bind[0], b.bind[1], b.bind[2]}});
    }
    if (reversed) std::reverse(t.begin() + 1, t.end());
    return t;
}

s32 list_length(const s32* list) {
    s32 n = 0;
    while (list[n])
        ++n;
    return n;
}

class Bones : public rigtest::RigTest {};

TEST_F(Bones, HumanBonesOnAnEightyFourNodeModelWhateverTheNodeOrder) {
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "children reversed" : "generator order");
        const std::vector<tree_bone> t = fighter_tree(false, reversed);
        const std::vector<node> nodes = rigtest::nodes_of(t);
        ASSERT_EQ(nodes.size(), 84u);
        qxobj* o = MakeObject(nodes);
        ASSERT_EQ(build_bones_tbl(o, human_bones), 1);
        ASSERT_EQ(o->num_bones, 94);
        RpHAnimHierarchy* h = HierarchyOf(o);
        EXPECT_TRUE(h->flags & rpHANIMHIERARCHYLOCALSPACEMATRICES);
        for (s32 i = 0; i < 94; ++i) {
            const qxbone& b = o->bones[i];
            ASSERT_EQ(b.tag, human_bones[i]) << i;
            if (i >= 48 && i < 58) {
                EXPECT_EQ(b.objmat, nullptr) << i;
                EXPECT_EQ(b.world.right.x, 1.0f);
                EXPECT_EQ(b.world.up.y, 1.0f);
                EXPECT_EQ(b.world.at.z, 1.0f);
                EXPECT_EQ(b.world.pos.y, 0.0f);
                continue;
            }
            // The bone drives the matrix of its node, and its links follow the tree.
            const s32 n = RpHAnimIDGetIndex(h, b.tag);
            ASSERT_GE(n, 0);
            EXPECT_EQ(b.objmat, &h->pMatrixArray[n]) << i;
            const tree_bone& tb = *std::find_if(t.begin(), t.end(),
                                                [&](const tree_bone& x) { return x.id == b.tag; });
            EXPECT_EQ(b.bind_pos.y, tb.bind.y) << i;
            EXPECT_EQ(b.flags, (b.tag & 0x2000) ? BONE_CLOTH : 0) << i;
            if (!tb.parent) {
                EXPECT_EQ(b.parent, nullptr);
                EXPECT_EQ(b.inv_length, 0.0f);
                continue;
            }
            ASSERT_NE(b.parent, nullptr) << i;
            EXPECT_EQ(b.parent->tag, tb.parent) << i;
            EXPECT_EQ(b.pos_parent, b.parent);
            EXPECT_FLOAT_EQ(b.offset.x, b.bind_pos.x - b.parent->bind_pos.x);
            EXPECT_FLOAT_EQ(b.offset.y, b.bind_pos.y - b.parent->bind_pos.y);
            EXPECT_NEAR(b.inv_length * std::sqrt(b.offset.x * b.offset.x + b.offset.y * b.offset.y +
                                                 b.offset.z * b.offset.z),
                        1.0f, 1e-5f);
            // Listed once among its parent's children.
            s32 seen = 0;
            for (const qxbone* c = b.parent->first_child; c; c = c->next_sibling)
                seen += c == &b;
            EXPECT_EQ(seen, 1) << i;
        }
        EXPECT_EQ(o->bones[58].tag, 0x2001);
        EXPECT_EQ(obj_get_bid_for_tid(o, 0x2003), 60u);
        EXPECT_EQ(obj_get_bid_for_tid(o, 0x1010), 16u);
        // Children chain in node order: the pelvis's children as the node list meets them.
        std::vector<s32> expect_children, got_children;
        for (const node& n : nodes)
            for (const tree_bone& b : t)
                if (b.id == n.id && b.parent == 0x1000) expect_children.push_back(n.id);
        for (const qxbone* c = o->bones[0].first_child; c; c = c->next_sibling)
            got_children.push_back(c->tag);
        EXPECT_EQ(got_children, expect_children);
    }
}

// Every list on a model holding exactly its named tags (flat, in reverse order) puts each tag at
// its position and a placeholder at every -1.
TEST_F(Bones, EveryTagListGivesItsLayout) {
    const struct {
        const char* name;
        const s32* list;
        s32 entries;
    } lists[] = {
        {"human", human_bones, 94},
        {"human_no_eyes", human_no_eyes_bones, 94},
        {"human_face10", human_face10_bones, 94},
        {"human_no_mouth_lips", human_no_mouth_lips_bones, 94},
        {"human_no_mouth_lips_jaw", human_no_mouth_lips_jaw_bones, 94},
        {"alt_vezhrak", alt_vezhrak_bones, 61},
        {"volkrashette", volkrashette_bones, 94},
        {"blind", blind_bones, 69},
        {"keshult", keshult_bones, 74},
        {"pelskor", pelskor_bones, 84},
        {"alt_pelskor", alt_pelskor_bones, 68},
        {"vrego", vrego_bones, 85},
        {"uzgrath", uzgrath_bones, 79},
        {"shadow", shadow_bones, 24},
    };
    for (const auto& l : lists) {
        SCOPED_TRACE(l.name);
        ASSERT_EQ(list_length(l.list), l.entries);
        std::vector<s32> tags;
        for (s32 i = 0; i < l.entries; ++i)
            if (l.list[i] != -1) tags.push_back(l.list[i]);
        std::vector<node> nodes = {{tags[0], 0, {0, 0, 0}}};
        for (size_t i = tags.size() - 1; i >= 1; --i)
            nodes.push_back({tags[i], i > 1 ? 3 : 1, {0, f32(i), 0}});
        qxobj* o = MakeObject(nodes);
        ASSERT_EQ(build_bones_tbl(o, l.list), 1);
        ASSERT_EQ(o->num_bones, l.entries);
        for (s32 i = 0; i < l.entries; ++i) {
            EXPECT_EQ(o->bones[i].tag, l.list[i]) << i;
            EXPECT_EQ(o->bones[i].objmat == nullptr, l.list[i] == -1) << i;
        }
        destroy_qxobj(o);
    }
    // The pairs the lists are given by.
    EXPECT_EQ(keshult_bones[27], -1);
    EXPECT_EQ(keshult_bones[28], 0x101C);
    EXPECT_EQ(keshult_bones[47], -1);
    EXPECT_EQ(shadow_bones[10], 0x100C);
    EXPECT_EQ(uzgrath_bones[53], 0x7);
    EXPECT_EQ(uzgrath_bones[58], 0xB);
    EXPECT_EQ(volkrashette_bones[48], 0x4);
    EXPECT_EQ(volkrashette_bones[53], 0x1);
}

// A small model: a placeholder, nodes in another order than the list's, two nodes the list
// does not name, and a node whose id the list names twice... once.
TEST_F(Bones, UnnamedNodesTakeTheFreeSlotsInNodeOrder) {
    const s32 list[] = {0x10, -1, 0x12, 0x13, 0};
    // Node order: 0x13 (root), 0x99, 0x10, 0x12, 0x12 again, 0x98.
    const std::vector<node> nodes = {{0x13, 0, {0, 1, 0}}, {0x99, 3, {0, 2, 0}},
                                     {0x10, 3, {1, 1, 0}}, {0x12, 3, {2, 1, 0}},
                                     {0x12, 3, {3, 1, 0}}, {0x98, 1, {4, 1, 0}}};
    qxobj* o = MakeObject(nodes);
    ASSERT_EQ(build_bones_tbl(o, list), 1);
    ASSERT_EQ(o->num_bones, 7);
    const s32 tags[7] = {0x10, -1, 0x12, 0x13, 0x99, 0x12, 0x98};
    const RpHAnimHierarchy* h = HierarchyOf(o);
    const s32 node_of[7] = {2, -1, 3, 0, 1, 4, 5};
    for (s32 i = 0; i < 7; ++i) {
        EXPECT_EQ(o->bones[i].tag, tags[i]) << i;
        EXPECT_EQ(o->bones[i].objmat, node_of[i] < 0 ? nullptr : &h->pMatrixArray[node_of[i]]) << i;
    }
    // Every node after the root is a push-and-pop leaf: each is the root's child, in node order.
    std::vector<s32> kids;
    for (const qxbone* c = o->bones[3].first_child; c; c = c->next_sibling)
        kids.push_back(s32(c - o->bones));
    EXPECT_EQ(kids, (std::vector<s32>{4, 0, 2, 5, 6}));
    EXPECT_EQ(o->bones[0].parent, &o->bones[3]);
    EXPECT_FLOAT_EQ(o->bones[0].offset.x, 1.0f);
    EXPECT_EQ(o->bones[0].first_child, nullptr);
}

TEST_F(Bones, PushAndPopChains) {
    // a { b { c } d } e ... as a node list: push saves the parent, pop restores it.
    const std::vector<node> nodes = {
        {0x1, 0, {0, 0, 0}}, // a
        {0x2, 2, {0, 1, 0}}, // b, d follows
        {0x3, 1, {0, 2, 0}}, // c, a leaf: back to a
        {0x4, 3, {1, 0, 0}}, // d, push and pop at once: its successor is its sibling
        {0x5, 1, {2, 0, 0}}, // e
    };
    const s32 list[] = {0x1, 0x2, 0x3, 0x4, 0x5, 0};
    qxobj* o = MakeObject(nodes);
    ASSERT_EQ(build_bones_tbl(o, list), 1);
    qxbone* b = o->bones;
    EXPECT_EQ(b[1].parent, &b[0]);
    EXPECT_EQ(b[2].parent, &b[1]);
    EXPECT_EQ(b[3].parent, &b[0]);
    EXPECT_EQ(b[4].parent, &b[0]);
    EXPECT_EQ(b[0].first_child, &b[1]);
    EXPECT_EQ(b[1].next_sibling, &b[3]);
    EXPECT_EQ(b[3].next_sibling, &b[4]);
    EXPECT_EQ(b[4].next_sibling, nullptr);
    EXPECT_EQ(b[3].first_child, nullptr);
}

TEST_F(Bones, BindPositionsComeFromTheSkinThroughItsBoneMap) {
    const std::vector<node> nodes = {{0x1, 0, {0, 1, 0}}, {0x2, 3, {0, 2, 0}}, {0x3, 1, {1, 1, 0}}};
    const s32 list[] = {0x1, 0x2, 0x3, 0};
    for (bool mapped : {false, true}) {
        qxobj* o = MakeObject(nodes, true, mapped);
        ASSERT_EQ(build_bones_tbl(o, list), 1);
        EXPECT_EQ(o->bones[1].bind_pos.y, 2.0f) << mapped;
        EXPECT_EQ(o->bones[2].bind_pos.x, 1.0f) << mapped;
        EXPECT_FLOAT_EQ(o->bones[2].offset.y, 0.0f) << mapped;
        // The skin is posed by the hierarchy.
        RpAtomic* a = nullptr;
        RpClumpForAllAtomics(
            o->clump[0], [](RpAtomic* x, void* d) { return *static_cast<RpAtomic**>(d) = x, x; },
            &a);
        EXPECT_EQ(RpSkinAtomicGetHAnimHierarchy(a), HierarchyOf(o));
    }
    // Without a skin every bind position is zero, and so is every offset.
    qxobj* bare = MakeObject(nodes, false);
    ASSERT_EQ(build_bones_tbl(bare, list), 1);
    EXPECT_EQ(bare->bones[1].bind_pos.y, 0.0f);
    EXPECT_EQ(bare->bones[1].offset.y, 0.0f);
    EXPECT_EQ(bare->bones[1].inv_length, 0.0f);
}

TEST_F(Bones, TagLookupBoundsItsGuessAndTellsAMissingTag) {
    // A weapon's nine bones, tags 1 to 9: tag 9's guess would be index 9.
    std::vector<node> nodes;
    s32 list[10] = {};
    for (s32 i = 0; i < 9; ++i) {
        nodes.push_back({i + 1, i < 8 ? 0 : 1, {0, f32(i), 0}});
        list[i] = i + 1;
    }
    qxobj* o = MakeObject(nodes);
    ASSERT_EQ(build_bones_tbl(o, list), 1);
    EXPECT_EQ(obj_get_bid_for_tid(o, 9), 8u);
    EXPECT_EQ(obj_get_bid_for_tid(o, 1), 0u);
    EXPECT_EQ(obj_find_bid_for_tid(o, 1), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(obj_get_bid_for_tid(o, 0x77), 0u);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("0x77"), std::string::npos);
    EXPECT_EQ(obj_find_bid_for_tid(o, 0x77), -1);
    // The marks of bones that no node drives are no tags.
    EXPECT_EQ(obj_find_bid_for_tid(o, -1), -1);
}

TEST_F(Bones, AShortListIsReadOnlyToItsEnd) {
    // Held in an array of exactly its entries: reading past the 0 would leave it.
    const std::vector<s32> list = {0x10, 0};
    const std::vector<node> nodes = {
        {0x11, 0, {0, 0, 0}}, {0x10, 3, {0, 1, 0}}, {0x12, 1, {0, 2, 0}}};
    qxobj* o = MakeObject(nodes);
    ASSERT_EQ(build_bones_tbl(o, list.data()), 1);
    ASSERT_EQ(o->num_bones, 3);
    EXPECT_EQ(o->bones[0].tag, 0x10);
    EXPECT_EQ(o->bones[1].tag, 0x11);
    EXPECT_EQ(o->bones[2].tag, 0x12);
}

TEST_F(Bones, NoHierarchyNoTable) {
    qxobj* o = MakeObject({{0x1, 0, {0, 0, 0}}});
    RpHAnimFrameSetHierarchy(RpClumpGetFrame(o->clump[0])->child, nullptr);
    EXPECT_EQ(build_bones_tbl(o, human_bones), 0);
    EXPECT_EQ(o->bones, nullptr);
    EXPECT_EQ(bone_hierarchy_qxobj_list, nullptr);
    // Every query then answers with the object.
    o->pos = {1, 2, 3};
    RwV3d p;
    get_bone_world_pos(o, 0, &p);
    EXPECT_EQ(p.y, 2.0f);
    EXPECT_EQ(force_calc_bone_world_mat(o, 0), nullptr);
}

// Effect records on bones die with the table; a rebuild frees the old table and lists the object
// once.
TEST_F(Bones, RebuildingFreesTheOldTableAndItsEffectsAndListsOnce) {
    const std::vector<node> nodes = {{0x1, 0, {0, 0, 0}}, {0x2, 1, {0, 1, 0}}};
    const s32 list[] = {0x1, -1, 0x2, 0};
    qxobj* o = MakeObject(nodes);
    ASSERT_EQ(build_bones_tbl(o, list), 1);
    _jqMemHeapInfo i0{}, i1{};
    jqMemHeapGetInfo(wave_heap, &i0);
    ASSERT_EQ(build_bones_tbl(o, list), 1);
    jqMemHeapGetInfo(wave_heap, &i1);
    EXPECT_EQ(i1.blocksInUse, i0.blocksInUse) << "the old table is freed";
    qxitem fx;
    qxitem_set(&fx, &get_qxx_mem(nullptr)->header);
    qx_insert(fx.object, &o->bones[2].pfx_list);
    const u32 before = free_qxptr_count();
    ASSERT_EQ(build_bones_tbl(o, list), 1);
    EXPECT_EQ(qxitem_get(&fx), nullptr) << "the effect record lives on";
    EXPECT_EQ(free_qxptr_count(), before + 1);
    s32 listed = 0;
    for (qxptr* n = first_qxptr(&bone_hierarchy_qxobj_list); n; n = next_qxptr(n))
        listed += n->object == &o->header;
    EXPECT_EQ(listed, 1);
    // Destroying the object destroys what its bones carry.
    qxitem_set(&fx, &get_qxx_mem(nullptr)->header);
    qx_insert(fx.object, &o->bones[0].pfx_list);
    destroy_qxobj(o);
    EXPECT_EQ(qxitem_get(&fx), nullptr);
}

TEST_F(Bones, StoringThePoseCopiesAnimatedRotationsOfTheObjectAndItsAttachments) {
    const std::vector<node> nodes = {{0x1, 0, {0, 0, 0}}, {0x2, 1, {0, 1, 0}}};
    const s32 list[] = {0x1, 0x2, 0};
    qxobj* o = MakeObject(nodes);
    qxobj* item = MakeObject(nodes);
    qxobj* gone = MakeObject(nodes);
    ASSERT_EQ(build_bones_tbl(o, list), 1);
    ASSERT_EQ(build_bones_tbl(item, list), 1);
    // Both attached; one of them dies before the capture.
    for (qxobj* a : {item, gone})
        insert_qxptr(get_qxptr_not_owns_qxhdr(&a->header), &o->attached_list);
    destroy_qxobj(gone);
    const RtQuat q = {0.6f, 0, 0, 0.8f};
    o->bones[1].q_anim = q;
    item->bones[0].q_anim = q;
    store_computed_bones(o);
    EXPECT_EQ(o->bones[1].q_stored.x, 0.6f);
    EXPECT_EQ(o->bones[0].q_stored.w, 1.0f);
    EXPECT_EQ(item->bones[0].q_stored.x, 0.6f);
    EXPECT_EQ(first_qxptr(&o->attached_list)->object, &item->header);
    EXPECT_EQ(next_qxptr(first_qxptr(&o->attached_list)), nullptr);
}

TEST_F(Bones, MirrorMapsSwapTheGivenPairs) {
    const s32* h = flipped_human_bones.table;
    const s32* z = flipped_zogmar_bones.table;
    ASSERT_EQ(flipped_human_bones.count, 58u);
    ASSERT_EQ(flipped_zogmar_bones.count, 58u);
    for (s32 i = 0; i < 58; ++i) {
        EXPECT_EQ(h[h[i]], i) << i;
        EXPECT_EQ(z[z[i]], i) << i;
        if (i < 48) {
            EXPECT_EQ(h[i], z[i]) << i;
        }
    }
    for (s32 fixed : {0, 3, 6, 9, 13, 16, 48, 51, 52, 53})
        EXPECT_EQ(h[fixed], fixed);
    EXPECT_EQ(h[12], 14);
    EXPECT_EQ(h[15], 17);
    EXPECT_EQ(h[46], 47);
    EXPECT_EQ(h[49], 50);
    EXPECT_EQ(h[56], 57);
    EXPECT_EQ(z[48], 49);
    EXPECT_EQ(z[55], 56);
    EXPECT_EQ(z[50], 50);
    EXPECT_EQ(z[57], 57);
}

// The rig's tables name the disc fighter's bones by index: the ground tables' contacts, the
// mirror map's pairs and the shadow maps' bones must be the body parts they stand for.
TEST_F(Bones, TheRigsTablesNameTheDiscFightersBodyParts) {
    const std::vector<tree_bone> t = fighter_tree(true, false);
    qxobj* o = MakeObject(rigtest::nodes_of(t));
    ASSERT_EQ(build_bones_tbl(o, human_face10_bones), 1);
    ASSERT_EQ(o->num_bones, 94);
    const qxbone* b = o->bones;
    const s32* flip = flipped_human_bones.table;

    // Ground contacts: the pelvis, chest and head on the middle line, rising; the hands (38 and
    // 39, by the wrists), which carry a body lying on the floor; every other row a left or right
    // foot bone whose contact sphere touches the floor the figure stands on (the high heels'
    // ankles lift it a little); each side's row with its partner in the same table.
    EXPECT_EQ(b[0].bind_pos.x, 0.0f);
    EXPECT_GT(b[0].bind_pos.y, 0.8f);
    EXPECT_GT(b[9].bind_pos.y, b[0].bind_pos.y);
    EXPECT_GT(b[16].bind_pos.y, b[9].bind_pos.y);
    const struct {
        const char* name;
        const ground_row* rows;
    } tables[] = {{"default", default_ground_colls},
                  {"hexmor", hexmor_ground_colls},
                  {"blind", blind_ground_colls},
                  {"irbeth", irbeth_ground_colls},
                  {"gozram", gozram_ground_colls},
                  {"uzgrath", uzgrath_ground_colls},
                  {"tavoshnembu", tavoshnembu_ground_colls},
                  {"alt_tavoshnembu", alt_tavoshnembu_ground_colls},
                  {"chick_heels", chick_heels_ground_colls}};
    for (const auto& g : tables) {
        SCOPED_TRACE(g.name);
        f32 lowest = 3.0f;
        for (const ground_row* r = g.rows; r->bone >= 0; ++r) {
            const RwV3d& at = b[r->bone].bind_pos;
            const f32 radius = r->v[3];
            lowest = std::min(lowest, at.y - radius);
            if (r->bone == 0 || r->bone == 9 || r->bone == 16) {
                EXPECT_EQ(at.x, 0.0f) << r->bone;
                continue;
            }
            EXPECT_NE(flip[r->bone], r->bone) << r->bone;
            if (r->bone == 38 || r->bone == 39) {
                const RwV3d& wrist = b[r->bone == 38 ? 24 : 25].bind_pos;
                EXPECT_LT(std::hypot(at.x - wrist.x, at.y - wrist.y, at.z - wrist.z), 0.15f)
                    << "bone " << r->bone << " is no hand bone";
            } else {
                EXPECT_LT(at.y, 0.1f) << "bone " << r->bone << " is no foot bone";
                EXPECT_NEAR(at.y - radius, 0.0f, 0.05f) << r->bone;
            }
            bool partner = false;
            for (const ground_row* q = g.rows; q->bone >= 0; ++q)
                partner |= q->bone == flip[r->bone] && q->v[3] == radius;
            EXPECT_TRUE(partner) << r->bone;
        }
        EXPECT_NEAR(lowest, 0.0f, 0.05f);
    }
    f32 standing = 3.0f;
    for (const ground_row* r = default_ground_colls; r->bone >= 0; ++r)
        standing = std::min(standing, b[r->bone].bind_pos.y - r->v[3]);
    EXPECT_NEAR(standing, 0.0f, 1e-6f) << "the default contacts carry the figure on its soles";

    // Mirror pairs: bind positions mirror images in x (the unpaired bones on x = 0), parents
    // paired likewise, so that a mirrored pose is the mirror image of the figure.
    for (s32 i = 0; i < 58; ++i) {
        SCOPED_TRACE(i);
        const s32 m = flip[i];
        ASSERT_NE(b[i].objmat, nullptr);
        EXPECT_FLOAT_EQ(b[m].bind_pos.x, -b[i].bind_pos.x);
        EXPECT_FLOAT_EQ(b[m].bind_pos.y, b[i].bind_pos.y);
        EXPECT_FLOAT_EQ(b[m].bind_pos.z, b[i].bind_pos.z);
        if (i == 0) continue;
        ASSERT_NE(b[i].parent, nullptr);
        EXPECT_EQ(b[m].parent, &b[flip[b[i].parent - b]]);
    }
    // The left side is +x (the figure faces +z): bone 1 is the left hip, 24 the left wrist.
    EXPECT_GT(b[1].bind_pos.x, 0.0f);
    EXPECT_GT(b[24].bind_pos.x, b[15].bind_pos.x);

    // The shadow map (its 24 pairs begin every fighter's map): each fighter bone drives the
    // copy's bone of the same tag (the copy built from the same figure with the shadow list), at
    // the same bind position.
    qxobj* copy = MakeObject(rigtest::nodes_of(t));
    ASSERT_EQ(build_bones_tbl(copy, shadow_bones), 1);
    ASSERT_EQ(default_shadow_bones_map.count, 24);
    for (s32 k = 0; k < 24; ++k) {
        const bone_pair& p = default_shadow_bones_map.pairs[k];
        SCOPED_TRACE(p.src);
        EXPECT_EQ(copy->bones[p.dst].tag, b[p.src].tag);
        EXPECT_EQ(copy->bones[p.dst].bind_pos.y, b[p.src].bind_pos.y);
        EXPECT_NE(b[p.src].objmat, nullptr);
    }
}

} // namespace
