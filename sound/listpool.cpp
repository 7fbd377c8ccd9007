/*
 * Serves list nodes out of one caller-supplied block that holds the elements first and the node
 * array after them. Attaching threads the nodes onto a free list; allocation pops from it, and
 * freeing unlinks the node and pushes it back. The next field links a node in the free list or in
 * a user's list, while prevNext is set only in the latter. Attach must come before the other pool
 * calls, and nothing here takes a lock.
 */
#include "sound/listpool.h"

#include <cinttypes>
#include <cstdint>

#include "platform/os/OSReport.h"

namespace {

// Rounds the element bytes up so the node array starts aligned, provided the block itself is
// aligned for ListNode. Three elements of 5 bytes take 15 bytes, so with an alignment of 4 or 8
// the nodes start at 16.
std::size_t nodes_offset(u32 count, u32 eltSize) {
    const std::size_t a = alignof(ListNode);
    return (std::size_t(count) * eltSize + a - 1) / a * a;
}

bool in_use(const ListNode* node) {
    return (node->index & LIST_NODE_IN_USE) != 0;
}

// Since prevNext addresses either the list head or the previous node's next field, the first node
// needs no special case and the caller need not know the list.
void unlink(ListNode* node) {
    if (!node->prevNext) return;
    *node->prevNext = node->next;
    if (node->next) node->next->prevNext = node->prevNext;
    node->next = nullptr;
    node->prevNext = nullptr;
}

std::uintptr_t address(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p);
}

} // namespace

std::size_t ListPoolBytes(u32 count, u32 eltSize) {
    return nodes_offset(count, eltSize) + std::size_t(count) * sizeof(ListNode);
}

s32 ListPoolAttach(ListPool* pool, void* mem, u32 count, u32 eltSize) {
    if (!pool) {
        OSReport("ListPoolAttach NULL == pool\n");
        return 0;
    }
    if (!mem) {
        OSReport("ListPoolAttach NULL == mem\n");
        return 0;
    }
    if (count == 0) {
        OSReport("ListPoolAttach to what?  elts == 0\n");
        return 0;
    }
    // More nodes than an identifier's index can name would alias each other.
    if (count > LIST_NODE_INDEX_MASK + 1u) count = LIST_NODE_INDEX_MASK + 1u;
    OSReport("ListPoolAttach: %d elts of size %d at 0x%08" PRIxPTR "\n", count, eltSize,
             address(mem));
    auto* bytes = static_cast<u8*>(mem);
    *pool = ListPool{};
    pool->eltSize = eltSize;
    pool->eltCount = count;
    pool->elts = bytes;
    pool->nodes = reinterpret_cast<ListNode*>(bytes + nodes_offset(count, eltSize));
    // Pushing from the highest index down leaves node 0 at the front, so a fresh pool hands out 0,
    // 1, 2 in order.
    for (u32 i = count; i-- > 0;) {
        ListNode& n = pool->nodes[i];
        n = ListNode{};
        n.index = u16(i);
        n.data = eltSize ? bytes + std::size_t(i) * eltSize : nullptr;
        n.next = pool->freeList;
        pool->freeList = &n;
    }
    return 1;
}

ListNode* ListNodeAlloc(ListPool* pool) {
    if (!pool || !pool->freeList) return nullptr;
    ListNode* n = pool->freeList;
    pool->freeList = n->next;
    n->next = nullptr;
    n->prevNext = nullptr;
    n->index = u16((n->index & LIST_NODE_INDEX_MASK) | LIST_NODE_IN_USE);
    ++pool->inUse;
    return n;
}

void ListNodeFree(ListPool* pool, ListNode* node) {
    if (!pool) {
        OSReport("ListPoolReset NULL pool\n");
        return;
    }
    if (!pool->nodes) {
        OSReport("ListPoolReset pool was never Attached\n");
        return;
    }
    if (!node) {
        OSReport("ListNodeFree NULL node\n");
        return;
    }
    if (node < pool->nodes || node >= pool->nodes + pool->eltCount) {
        OSReport("ListNodeFree invalid Node 0x%08" PRIxPTR "\n", address(node));
        return;
    }
    // A second free of the same node stops here; otherwise it would enter the free list twice and
    // be handed out to two owners.
    if (!in_use(node)) return;
    // A node freed while still in a list would leave that list pointing into the free list.
    unlink(node);
    node->index &= LIST_NODE_INDEX_MASK;
    ++node->generation;
    // A pool element's address is kept for the next allocation; only a pointer supplied by the
    // user is dropped.
    if (!pool->eltSize) node->data = nullptr;
    node->next = pool->freeList;
    pool->freeList = node;
    --pool->inUse;
}

void ListInsert(ListNode** head, ListNode* node) {
    if (!head || !node) return;
    if (node->prevNext) {
        OSReport("ListInsert: was in another list, performing REMOVE first\n");
        unlink(node);
    }
    node->next = *head;
    // The old first node must now be reached through this node's next field, no longer through the
    // head.
    if (node->next) node->next->prevNext = &node->next;
    node->prevNext = head;
    *head = node;
}

ListNode* ListRemove(ListNode** cursor) {
    ListNode* node = cursor ? *cursor : nullptr;
    if (!node) {
        OSReport("ListRemove: NULL node, ignored\n");
        return nullptr;
    }
    // Read before unlink clears it. The cursor may be the list head or a separate variable;
    // storing next afterwards advances either.
    ListNode* next = node->next;
    unlink(node);
    *cursor = next;
    return node;
}

ListNode* ListNext(const ListNode* node) {
    return node ? node->next : nullptr;
}

u32 ListNodeID(const ListPool* pool, const ListNode* node) {
    if (!pool || !node) return 0;
    // Index 2 with generation 5 gives 0x00020005; once that node is freed its generation is 6 and
    // the old identifier is refused.
    return u32(node->index & LIST_NODE_INDEX_MASK) << 16 | node->generation;
}

ListNode* ListNodeFind(const ListPool* pool, u32 id) {
    if (!pool) {
        OSReport("ListNodeFind NULL pool\n");
        return nullptr;
    }
    if (!pool->nodes) {
        OSReport("ListNodeFind pool was never Attached\n");
        return nullptr;
    }
    const u32 index = id >> 16;
    if (index >= pool->eltCount) {
        OSReport("ListNodeFind: id %08x exceeds pool size (%x)\n", id, pool->eltCount);
        return nullptr;
    }
    ListNode* n = &pool->nodes[index];
    if (!in_use(n) || n->generation != u16(id & 0xFFFF)) {
        OSReport("ListNodeFind: Stale ID 0x%08x for Pool 0x%08" PRIxPTR "\n", id, address(pool));
        return nullptr;
    }
    return n;
}

void* ListNodeData(const ListPool*, const ListNode* node) {
    if (!node) {
        OSReport("ListNodeData NULL node\n");
        return nullptr;
    }
    return node->data;
}
