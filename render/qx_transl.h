#pragma once
// Translucent atomics queued during the object pass and drawn after it, farthest first (the
// least form: atomics only, kept in drawing order in a fixed pool).
#include "platform/kit3d/RpAtomic.h"

inline constexpr s32 TRANSL_SORT_NODE_COUNT = 200;

extern s32 num_transl_sort_nodes;

void init_transl_system();
// Marks the atomic translucent (bit 31 of its game word); shaped as an atomic callback.
RpAtomic* set_transl_callback(RpAtomic* atomic);
// Queues the atomic for this frame's translucent pass; dropped when the pool is full.
void InsertTranslAtomic(RpAtomic* atomic);
// Draws the queue farthest first (of equal depths the later queued first), every light list
// switched off after it, and empties it.
void render_transl_atomics();
