#pragma once
// Pooled doubly linked list nodes with reusable 32-bit identifiers: the node's index in the high
// half, its generation (bumped at every free) in the low half, so an identifier taken before a
// node was freed no longer finds it.
#include <cstddef>

#include "platform/os/OSTypes.h"

inline constexpr u16 LIST_NODE_INDEX_MASK = 0x3FFF;
inline constexpr u16 LIST_NODE_STATE_MASK = 0xC000;
inline constexpr u16 LIST_NODE_IN_USE = 0x4000;

struct ListNode {
    void* data;          // the element (the pool's, or the user's when the pool has no element size)
    ListNode* next;
    ListNode** prevNext; // the previous node's next field or the list head; null outside a list
    u16 index;           // index, and the state bits
    u16 generation;
};

struct ListPool {
    u32 eltSize;
    u32 eltCount;
    u8* elts;
    ListNode* nodes; // after the elements, null until attached
    ListNode* freeList;
    u32 inUse;
    u32 spare;
};

// Bytes of memory ListPoolAttach needs for `count` nodes with elements of `eltSize` bytes.
std::size_t ListPoolBytes(u32 count, u32 eltSize);
// 1 when the pool now serves `count` nodes out of `mem` (ListPoolBytes long), else 0.
s32 ListPoolAttach(ListPool* pool, void* mem, u32 count, u32 eltSize);
// A free node marked in use (its element address set when the pool has elements), or 0.
ListNode* ListNodeAlloc(ListPool* pool);
void ListNodeFree(ListPool* pool, ListNode* node);
// Makes the node the first of the list, taking it out of the list it was in.
void ListInsert(ListNode** head, ListNode* node);
// Unlinks the node at the cursor and moves the cursor to the next one; the node, or 0.
ListNode* ListRemove(ListNode** cursor);
ListNode* ListNext(const ListNode* node);
u32 ListNodeID(const ListPool* pool, const ListNode* node);
// The node the identifier names while it is in use, else 0 (with a message).
ListNode* ListNodeFind(const ListPool* pool, u32 id);
void* ListNodeData(const ListPool* pool, const ListNode* node);
