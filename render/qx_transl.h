#pragma once
// Translucent things queued while a frame is drawn (translucent atomics met by the object
// renderer, live particle effects and effect clones) and drawn after everything opaque, from the
// farthest to the nearest. Each is a node of a red-black tree keyed by depth, taken from a fixed
// pool; the tree lives for one frame.
#include "pfx/qx_particle.h"
#include "platform/kit3d/RpAtomic.h"

inline constexpr s32 TRANSL_SORT_NODE_COUNT = 200;

// Node flags: the colour, and the kind of object (neither kind bit: a kit atomic).
inline constexpr u32 TRANSL_NODE_BLACK = 0x80000000u;
inline constexpr u32 TRANSL_NODE_PFX = 0x40000000u;
inline constexpr u32 TRANSL_NODE_PFX_CLONE = 0x20000000u;

struct transl_sort_node {
    transl_sort_node* parent;
    transl_sort_node* nearer;  // smaller depths
    transl_sort_node* farther; // greater or equal depths
    u32 flags;
    f32 depth; // the object's depth plus its sort bias
    void* object;
};

extern transl_sort_node transl_sort_nodes[TRANSL_SORT_NODE_COUNT];
extern s32 num_transl_sort_nodes;
extern transl_sort_node* BTREE_ROOT;
// 1 while a particle batch is open during the walk.
extern s32 in_batch;

// The drawing steps of the walk; a test may replace them to watch what is drawn in which order.
struct transl_render_ops {
    void (*start_batch)();
    void (*end_batch)();
    RpAtomic* (*atomic)(RpAtomic* atomic);
    void (*effect)(pfx* effect);
    void (*clone)(pfx_clone* clone);
};
extern transl_render_ops transl_ops;

// The sort key of a world position: its distance along the camera object's look axis (the at
// row of its frame's world matrix). The camera's position is not subtracted: keys are only
// compared with each other. 0 without a camera object.
f32 transl_depth(const RwV3d& position);

void init_transl_system();
// Marks the atomic translucent (bit 31 of its game word); shaped as an atomic callback.
RpAtomic* set_transl_callback(RpAtomic* atomic);
// Queue for this frame's translucent pass; silently dropped once the pool is full.
void InsertTranslAtomic(RpAtomic* atomic);
void InsertPFXInTranslTree(pfx* effect);
void InsertPFXCloneInTranslTree(pfx_clone* clone);
s32 BTreeInsert(transl_sort_node* node);
// Draws the tree back to front (of equal depths the later queued first), switches every light
// list off, closes an open batch and empties the tree.
void render_transl_atomics();
void btree_render(transl_sort_node* node);
