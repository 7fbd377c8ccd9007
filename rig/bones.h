#pragma once
// Bones tables: one qxbone per node of a skinned model's hierarchy plus one per placeholder of a
// tag-id list, so that one bone index names the same body part in every model. The bones point
// into the kit hierarchy's matrix array (the palette the skin is drawn with) and write it.
#include "kernel/qx_struct.h"
#include "platform/kit3d/RpHAnim.h"
#include "platform/kit3d/RtQuat.h"

struct qxobj;
struct cloth_bone;
struct RpAtomic;

// flags
inline constexpr u8 BONE_KEEP_MATRIX = 0x02;    // the update leaves objmat alone, refreshes world
inline constexpr u8 BONE_FROZEN = 0x04;         // the update skips the bone
inline constexpr u8 BONE_TRACK_VELOCITY = 0x08; // velocity and smooth_velocity kept
inline constexpr u8 BONE_WORLD_CURRENT = 0x10;  // world recomputed every update
inline constexpr u8 BONE_CLOTH = 0x20;          // tag & 0x2000: the cloth may own it
inline constexpr u8 BONE_TRAIL_ANCHOR = 0x80;   // follows pos_parent on another object
// vis_flags
inline constexpr u8 BONE_HIDDEN = 0x80;
inline constexpr u8 BONE_HIDDEN_IN_EFFECT = 0x40; // own hidden bit or a hidden parent
inline constexpr u8 BONE_SCALED = 0x20;           // object-space rotation scaled by scale

// The tag of a placeholder bone, and of a slot no node took.
inline constexpr s32 BONE_TAG_PLACEHOLDER = -1;
inline constexpr s32 BONE_TAG_UNASSIGNED = -2;
inline constexpr s32 BONE_TAG_CLOTH = 0x2000;

struct qxbone {
    RwMatrix world;
    RwMatrix* objmat; // the node's entry in the hierarchy's matrix array; 0: no node
    s32 tag;
    u8 flags;
    u8 vis_flags;
    cloth_bone* cloth;
    f32 inv_length; // 1 / |offset| below a parent, else 0
    f32 rot_weight;
    f32 pos_weight;
    u32 weight_tick; // exec tick of the last clearing of the two weights
    qxbone* pos_parent;
    qxbone* parent;
    qxbone* next_sibling;
    qxbone* first_child;
    qxlist pfx_list; // effect records attached to the bone, owned by it
    RtQuat q_obj;    // object-space rotation
    RwV3d offset;    // rest offset from the parent; the root translation at a root
    RwV3d scale;
    RwV3d velocity; // world displacement over the last update
    RwV3d pos;      // object-space position
    RtQuat q_anim;  // animated local rotation
    RtQuat q_stored;
    RwV3d smooth_velocity;
    RwV3d bind_pos; // object space
};

// Tag-id lists: 0-terminated, position i is bone i; -1 makes a placeholder bone.
extern const s32* const human_bones;
extern const s32* const human_no_eyes_bones;
extern const s32* const human_face10_bones;
extern const s32* const human_no_mouth_lips_bones;
extern const s32* const human_no_mouth_lips_jaw_bones;
extern const s32* const alt_vezhrak_bones;
extern const s32* const volkrashette_bones;
extern const s32* const blind_bones;
extern const s32* const keshult_bones;
extern const s32* const pelskor_bones;
extern const s32* const alt_pelskor_bones;
extern const s32* const vrego_bones;
extern const s32* const uzgrath_bones;
extern const s32* const shadow_bones;

// Which bone takes which bone's pose on a mirrored object: bone i goes to table[i], i < count.
struct mirror_map {
    u32 count;
    const s32* table;
};
extern const mirror_map flipped_human_bones;
extern const mirror_map flipped_zogmar_bones;

// Builds obj's table from the first hierarchy below its first clump's frame and the tag list.
// A table the object had is destroyed first. 1; 0 without a hierarchy (or one without
// matrices) or memory, the object then having no table.
s32 build_bones_tbl(qxobj* obj, const s32* list);
// The filling step; expects the table allocated and the count set.
void process_obj_bones(qxobj* obj, const s32* list);

// Iterator callbacks of the build. out / search point at the records below.
RwFrame* get_child_frame_hierarchy(RwFrame* frame, void* out); // RpHAnimHierarchy*
RpAtomic* atomic_set_HAnimHierarchy(RpAtomic* atomic, void* hierarchy);
struct bone_search {
    const RwMatrix* result; // the node's skin-to-bone matrix, 0 until found
    s32 node;
};
RpAtomic* ScanForBone_callback(RpAtomic* atomic, void* search);

// q_stored = q_anim on every bone of obj and of its live attached objects.
void store_computed_bones(qxobj* obj);

// The index of the bone carrying tag: 0 when none does (which is also bone 0's index).
u32 obj_get_bid_for_tid(qxobj* obj, s32 tag);
// The same, but -1 when no bone carries the tag.
s32 obj_find_bid_for_tid(qxobj* obj, s32 tag);

// Bone index of obj when it has a hierarchy matrix; 0 for an index out of range, a placeholder
// or an object without a table. Every writer of bones by index from data goes through it.
qxbone* qxobj_bone_with_matrix(qxobj* obj, s32 index);

// Destroys every bone's effect list and frees the table; the object's pointer and count stay.
void qxobj_destroy_bones(qxobj* obj);
