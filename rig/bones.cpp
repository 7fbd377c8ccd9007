/*
 * Builds and searches the bones table of an object. Compile-time tag lists fix which index a tag
 * gets, and the mirror maps pair the indices that trade places on a mirrored object.
 * build_bones_tbl finds the hierarchy, allocates the table, has process_obj_bones fill it and then
 * runs a first hierarchy update. The filling points bones at their nodes' entries in the kit's
 * matrix array, so the table does not own those matrices and must not be used after the hierarchy
 * is gone.
 */
#include "rig/bones.h"

#include "kernel/main.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "platform/kit3d/RpAtomic.h"
#include "platform/kit3d/RpSkin.h"
#include "platform/os/OSReport.h"
#include "rig/bone_hierarchy.h"

#include <cstring>

namespace {

// Tag-id lists built at compile time from the runs they are made of.
struct tag_list {
    // n also counts the closing 0 once end() has run. The lists below are constexpr, so one with
    // more than 100 entries fails to compile instead of writing past v.
    s32 v[100] = {};
    s32 n = 0;
    constexpr tag_list& add(s32 tag) {
        v[n++] = tag;
        return *this;
    }
    constexpr tag_list& run(s32 first, s32 last) {
        for (s32 t = first; t <= last; ++t)
            add(t);
        return *this;
    }
    // Each -1 uses up a position, so the tags after it can keep the index they have in other
    // lists; it also adds one bone to the table.
    constexpr tag_list& gap(s32 count) {
        for (s32 i = 0; i < count; ++i)
            add(-1);
        return *this;
    }
    // The 48 body bones at positions 0 to 47.
    constexpr tag_list& body() { return run(0x1000, 0x102D).run(0x1036, 0x1037); }
    constexpr tag_list& end() { return add(0); }
};

// 48 body tags and 10 placeholders put 0x2001 at index 58, the same place as in kHumanFace10,
// where ten tags fill the gap.
constexpr tag_list kHuman = tag_list{}.body().gap(10).run(0x2001, 0x2024).end();
constexpr tag_list kHumanNoEyes = tag_list{}.body().run(0x1, 0x8).gap(2).run(0x2001, 0x2024).end();
constexpr tag_list kHumanFace10 = tag_list{}.body().run(0x1, 0xA).run(0x2001, 0x2024).end();
constexpr tag_list kHumanNoMouthLips =
    tag_list{}.body().add(0x1).gap(4).run(0x6, 0xA).run(0x2001, 0x2024).end();
constexpr tag_list kHumanNoMouthLipsJaw =
    tag_list{}.body().gap(5).run(0x6, 0xA).run(0x2001, 0x2024).end();
constexpr tag_list kAltVezhrak =
    tag_list{}.body().add(0x1).gap(5).run(0x7, 0x8).gap(2).run(0x2001, 0x2003).end();
constexpr tag_list kVolkrashette =
    tag_list{}.body().add(0x4).gap(4).run(0x1, 0x3).gap(2).run(0x2001, 0x2024).end();
constexpr tag_list kBlind =
    tag_list{}.body().run(0x1, 0x5).gap(1).run(0x7, 0x8).gap(2).run(0x2001, 0x200B).end();
// The body with -1 at the odd positions 27 to 47.
constexpr tag_list keshult() {
    tag_list l = tag_list{}.body();
    for (s32 i = 27; i <= 47; i += 2)
        l.v[i] = -1;
    return l.run(0x1, 0xA).run(0x2001, 0x2010).end();
}
constexpr tag_list kKeshult = keshult();
constexpr tag_list kPelskor = tag_list{}.body().gap(10).run(0x33, 0x34).run(0x2001, 0x2018).end();
constexpr tag_list kAltPelskor =
    tag_list{}.body().run(0x1, 0x8).gap(2).run(0x33, 0x34).run(0x2001, 0x2008).end();
constexpr tag_list kVrego = tag_list{}.body().run(0x1, 0x7).gap(3).run(0x2001, 0x201B).end();
constexpr tag_list kUzgrath = tag_list{}
                                  .body()
                                  .run(0x1, 0x5)
                                  .add(0x7)
                                  .run(0x9, 0xA)
                                  .add(0x6)
                                  .add(0x8)
                                  .run(0xB, 0xD)
                                  .run(0x2001, 0x2012)
                                  .end();
constexpr tag_list kShadow = tag_list{}.run(0x1000, 0x1009).run(0x100C, 0x1019).end();

// Entries before the 0, as the lists are given.
static_assert(kHuman.n - 1 == 94 && kHumanNoEyes.n - 1 == 94 && kHumanFace10.n - 1 == 94);
static_assert(kHumanNoMouthLips.n - 1 == 94 && kHumanNoMouthLipsJaw.n - 1 == 94);
static_assert(kAltVezhrak.n - 1 == 61 && kVolkrashette.n - 1 == 94 && kBlind.n - 1 == 69);
static_assert(kKeshult.n - 1 == 74 && kPelskor.n - 1 == 84 && kAltPelskor.n - 1 == 68);
static_assert(kVrego.n - 1 == 85 && kUzgrath.n - 1 == 79 && kShadow.n - 1 == 24);

// Mirror maps of 58 bones: the identity with the given pairs swapped.
struct flip_table {
    s32 v[58] = {};
    constexpr flip_table() {
        for (s32 i = 0; i < 58; ++i)
            v[i] = i;
    }
    // Writes both directions, so mapping an index twice gives it back as long as no bone is in two
    // pairs.
    constexpr flip_table& swap(s32 a, s32 b) {
        v[a] = b;
        v[b] = a;
        return *this;
    }
    constexpr flip_table& body() {
        swap(1, 2).swap(4, 5).swap(7, 8).swap(10, 11).swap(12, 14).swap(15, 17);
        for (s32 a = 18; a <= 46; a += 2)
            swap(a, a + 1);
        return *this;
    }
};
constexpr flip_table kFlipHuman = flip_table{}.body().swap(49, 50).swap(54, 55).swap(56, 57);
constexpr flip_table kFlipZogmar = flip_table{}.body().swap(48, 49).swap(55, 56);

// The largest bones table a build makes: every node of a hierarchy and as many placeholders.
constexpr s32 kMaxBones = 2 * rpHANIMMAXNODES;

// Looks only below the first clump's frame and takes the first hierarchy met. The node limit
// protects process_obj_bones, whose per-node arrays have rpHANIMMAXNODES entries.
RpHAnimHierarchy* find_hierarchy(qxobj* obj) {
    if (obj->num_clumps < 1 || !obj->clump[0]) return nullptr;
    RwFrame* top = RpClumpGetFrame(obj->clump[0]);
    if (!top) return nullptr;
    RpHAnimHierarchy* h = nullptr;
    RwFrameForAllChildren(top, get_child_frame_hierarchy, &h);
    // A hierarchy without matrices has nothing for the bones to write.
    if (h &&
        (!h->pMatrixArray || !h->pNodeInfo || h->numNodes < 1 || h->numNodes > rpHANIMMAXNODES))
        return nullptr;
    return h;
}

// Entries before the list's 0 (a missing list has none).
s32 list_length(const s32* list) {
    s32 n = 0;
    if (list)
        while (list[n] != 0)
            ++n;
    return n;
}

void set_identity(RwMatrix* m) {
    m->right = {1.0f, 0.0f, 0.0f};
    m->up = {0.0f, 1.0f, 0.0f};
    m->at = {0.0f, 0.0f, 1.0f};
    m->pos = {0.0f, 0.0f, 0.0f};
    m->flags = rwMATRIXTYPEORTHONORMAL;
}

// A bone that no node drives: answers as the identity wherever it is read.
void clear_bone(qxbone* b, s32 tag) {
    std::memset(static_cast<void*>(b), 0, sizeof(qxbone));
    b->tag = tag;
    set_identity(&b->world);
    b->q_obj = b->q_anim = b->q_stored = {0.0f, 0.0f, 0.0f, 1.0f};
    b->scale = {1.0f, 1.0f, 1.0f};
    // One tick back, so the new bone does not look as if its weights had been cleared in the
    // current tick.
    b->weight_tick = exec_tick_ctr - 1;
}

s32 store_bones(qxhdr* h, u32) {
    if (h->vtbl != &vtbl_qxobj) return 0;
    qxobj* obj = reinterpret_cast<qxobj*>(h);
    for (s32 i = 0; i < obj->num_bones; ++i)
        obj->bones[i].q_stored = obj->bones[i].q_anim;
    return 0;
}

} // namespace

const s32* const human_bones = kHuman.v;
const s32* const human_no_eyes_bones = kHumanNoEyes.v;
const s32* const human_face10_bones = kHumanFace10.v;
const s32* const human_no_mouth_lips_bones = kHumanNoMouthLips.v;
const s32* const human_no_mouth_lips_jaw_bones = kHumanNoMouthLipsJaw.v;
const s32* const alt_vezhrak_bones = kAltVezhrak.v;
const s32* const volkrashette_bones = kVolkrashette.v;
const s32* const blind_bones = kBlind.v;
const s32* const keshult_bones = kKeshult.v;
const s32* const pelskor_bones = kPelskor.v;
const s32* const alt_pelskor_bones = kAltPelskor.v;
const s32* const vrego_bones = kVrego.v;
const s32* const uzgrath_bones = kUzgrath.v;
const s32* const shadow_bones = kShadow.v;

const mirror_map flipped_human_bones = {58, kFlipHuman.v};
const mirror_map flipped_zogmar_bones = {58, kFlipZogmar.v};

// The kit stops iterating when a callback returns null. A hit therefore returns null at every
// level of the recursion, which also keeps a later sibling from overwriting *found with 0.
RwFrame* get_child_frame_hierarchy(RwFrame* frame, void* out) {
    RpHAnimHierarchy** found = static_cast<RpHAnimHierarchy**>(out);
    if ((*found = RpHAnimFrameGetHierarchy(frame)) != nullptr) return nullptr;
    RwFrameForAllChildren(frame, get_child_frame_hierarchy, out);
    return *found ? nullptr : frame;
}

RpAtomic* atomic_set_HAnimHierarchy(RpAtomic* atomic, void* hierarchy) {
    RpSkinAtomicSetHAnimHierarchy(atomic, static_cast<RpHAnimHierarchy*>(hierarchy));
    return atomic;
}

// Atomics without a skin are passed over; the first skinned one ends the scan, whether or not it
// has the node.
RpAtomic* ScanForBone_callback(RpAtomic* atomic, void* search) {
    bone_search* s = static_cast<bone_search*>(search);
    const RpGeometry* g = RpAtomicGetGeometry(atomic);
    const RpSkin* skin = g ? RpSkinGeometryGetSkin(g) : nullptr;
    if (!skin) return atomic;
    const RwMatrix* matrices = RpSkinGetSkinToBoneMatrices(skin);
    const RwUInt32 n = RpSkinGetNumBones(skin);
    if (!matrices || s->node < 0) return nullptr;
    // With a bone map, a matrix's position can differ from its node index: for a map of {0, 3, 5},
    // node 5 uses matrices[2]. Without one, the node index is used directly.
    if (const RwUInt32* map = RpSkinGetBoneMap(skin)) {
        for (RwUInt32 p = 0; p < n; ++p)
            if (map[p] == static_cast<RwUInt32>(s->node)) {
                s->result = &matrices[p];
                break;
            }
    } else if (static_cast<RwUInt32>(s->node) < n) {
        s->result = &matrices[s->node];
    }
    return nullptr;
}

s32 build_bones_tbl(qxobj* obj, const s32* list) {
    RpHAnimHierarchy* h = find_hierarchy(obj);
    if (!h) return 0;
    // A table built before goes with its effect lists.
    if (obj->bones) {
        qxobj_destroy_bones(obj);
        obj->bones = nullptr;
        obj->num_bones = 0;
    }
    const s32 length = list_length(list);
    // Placeholders come on top of the nodes because no node may take their slots: human_bones on a
    // hierarchy of 84 nodes gives 84 + 10 = 94 bones.
    s32 count = h->numNodes;
    for (s32 i = 0; i < length; ++i)
        if (list[i] == BONE_TAG_PLACEHOLDER) ++count;
    // process_obj_bones marks slots in an array of kMaxBones entries, so a larger count must not
    // reach it.
    if (count > kMaxBones) {
        OSReport("build_bones_tbl: %d bones are too many\n", count);
        return 0;
    }
    qxbone* bones = static_cast<qxbone*>(get_mem(u32(sizeof(qxbone)) * u32(count)));
    if (!bones) return 0;
    // Cleared, so that no field of any bone is left as the heap had it.
    std::memset(static_cast<void*>(bones), 0, sizeof(qxbone) * size_t(count));
    obj->bones = bones;
    obj->num_bones = count;
    process_obj_bones(obj, list);
    if (!find_in_qxlist(&obj->header, &bone_hierarchy_qxobj_list)) insert_bone_hierarchy_qxobj(obj);
    update_bone_hierarchy(obj);
    return 1;
}

// Clears all slots, gives listed nodes their positions, then places the rest and links the tree.
// Listed nodes go first, or an unlisted node could take a slot meant for one after it. With list
// 10, 20, 30 and nodes 10, 99, 30, node 99 takes slot 1, which tag 20 left free.
void process_obj_bones(qxobj* obj, const s32* list) {
    RpHAnimHierarchy* h = find_hierarchy(obj);
    if (!h || !obj->bones) return;
    // Makes the kit treat the matrices as relative to the model instead of the world, which is
    // what objmat holds.
    h->flags |= rpHANIMHIERARCHYLOCALSPACEMATRICES;
    RpClumpForAllAtomics(obj->clump[0], atomic_set_HAnimHierarchy, h);

    const s32 count = obj->num_bones;
    // Positions at or past the list's 0 are slots for the nodes the list does not name.
    const s32 length = list_length(list);
    const s32 named = length < count ? length : count;
    bool taken[kMaxBones];
    for (s32 i = 0; i < count; ++i) {
        const bool placeholder = i < named && list[i] == BONE_TAG_PLACEHOLDER;
        clear_bone(&obj->bones[i], placeholder ? BONE_TAG_PLACEHOLDER : BONE_TAG_UNASSIGNED);
        taken[i] = placeholder;
    }

    // Nodes named by the list take their positions.
    s32 slot_of[rpHANIMMAXNODES];
    // Only the first list entry with a given tag counts. A second node with the same ID finds it
    // taken and stays at -1, to be placed in a free slot.
    for (s32 n = 0; n < h->numNodes; ++n) {
        slot_of[n] = -1;
        const s32 id = h->pNodeInfo[n].nodeID;
        for (s32 j = 0; j < named; ++j) {
            if (list[j] == BONE_TAG_PLACEHOLDER || list[j] != id) continue;
            if (!taken[j]) {
                slot_of[n] = j;
                taken[j] = true;
            }
            break;
        }
    }

    // The others take the free slots in node order; then the links from the push/pop nesting.
    qxbone* parent = nullptr;
    qxbone* saved[rpHANIMMAXNODES];
    s32 depth = 0;
    s32 free_scan = 0;
    for (s32 n = 0; n < h->numNodes; ++n) {
        const RpHAnimNodeInfo& node = h->pNodeInfo[n];
        s32 slot = slot_of[n];
        if (slot < 0) {
            while (free_scan < count && taken[free_scan])
                ++free_scan;
            if (free_scan < count) {
                slot = free_scan;
                taken[slot] = true;
            }
        }
        qxbone* b = slot >= 0 ? &obj->bones[slot] : nullptr;
        if (b) {
            b->tag = node.nodeID;
            if (b->tag & BONE_TAG_CLOTH) b->flags = BONE_CLOTH;
            // Indexed by node n, not by slot: the matrix array keeps the kit's order even where
            // the bones are reordered.
            b->objmat = &h->pMatrixArray[n];
            b->objmat->flags = rwMATRIXTYPEORTHONORMAL;
            bone_search s = {nullptr, n};
            RpClumpForAllAtomics(obj->clump[0], ScanForBone_callback, &s);
            // The skin-to-bone matrix is the inverse of the bind pose, so its negated translation
            // is the joint's position when the bind pose has no rotation. Without a skin matrix,
            // bind_pos stays zero.
            if (s.result) b->bind_pos = {-s.result->pos.x, -s.result->pos.y, -s.result->pos.z};
            b->parent = b->pos_parent = parent;
            if (parent) {
                v3_sub_v3(&b->offset, &b->bind_pos, &parent->bind_pos);
                // Two bones at one place give no direction to measure by.
                const f32 len = length_v3(&b->offset);
                b->inv_length = len > 0.0f ? 1.0f / len : 0.0f;
                // Appends at the end of the chain, so siblings stay in node order.
                qxbone** link = &parent->first_child;
                while (*link)
                    link = &(*link)->next_sibling;
                *link = b;
            }
        }
        // Push keeps this node's own parent for a later sibling, so it has to run before parent
        // changes; pop goes back to it when the branch ends. For A (no flags), B (push), C (pop),
        // D: B hangs under A, C under B, and D under A again. A node with both flags gets no
        // children.
        if ((node.flags & rpHANIMPUSHPARENTMATRIX) && depth < rpHANIMMAXNODES)
            saved[depth++] = parent;
        parent = b;
        if (node.flags & rpHANIMPOPPARENTMATRIX) parent = depth > 0 ? saved[--depth] : nullptr;
    }
}

void store_computed_bones(qxobj* obj) {
    store_bones(&obj->header, 0);
    apply_to_qxlist(store_bones, &obj->attached_list);
}

s32 obj_find_bid_for_tid(qxobj* obj, s32 tag) {
    // Negative tags are the marks of bones no node drives, never a tag to look for.
    if (!obj || !obj->bones || tag < 0) return -1;
    // The low 12 bits are the index where tags are laid out in order, such as 0x1005 at index 5.
    // In shadow_bones 0x100C sits at 10 while the guess is 12, so the search below has to find it.
    const s32 guess = tag & 0xFFF;
    if (guess < obj->num_bones && obj->bones[guess].tag == tag) return guess;
    for (s32 i = 0; i < obj->num_bones; ++i)
        if (obj->bones[i].tag == tag) return i;
    return -1;
}

u32 obj_get_bid_for_tid(qxobj* obj, s32 tag) {
    const s32 i = obj_find_bid_for_tid(obj, tag);
    if (i >= 0) return u32(i);
    OSReport("obj_get_bid_for_tid: no bone has tag 0x%X\n", u32(tag));
    return 0;
}

qxbone* qxobj_bone_with_matrix(qxobj* obj, s32 index) {
    // A u32 index above the s32 range, which the matcher's casts can pass on, arrives negative and
    // is refused here.
    if (!obj || !obj->bones || index < 0 || index >= obj->num_bones) return nullptr;
    qxbone* b = &obj->bones[index];
    return b->objmat ? b : nullptr;
}

// A caller that keeps the object must then clear bones and num_bones, as build_bones_tbl does; a
// second call would otherwise free the same table again.
void qxobj_destroy_bones(qxobj* obj) {
    if (!obj->bones) return;
    for (s32 i = 0; i < obj->num_bones; ++i) {
        destroy_qxptrs(obj->bones[i].pfx_list);
        obj->bones[i].pfx_list = nullptr;
    }
    free_mem(obj->bones);
}
