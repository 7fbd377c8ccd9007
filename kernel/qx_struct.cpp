/*
 * Manages linked lists of game records through a fixed pool of nodes. A node stores the instance
 * number its object had when the node was taken, and list reads through first_qxptr and next_qxptr
 * release nodes that are no longer live. Nodes move from the free list to a list and back through
 * destroy_qxptr, which also destroys an owned object. Registered walks are told of each unlinking,
 * so callbacks may remove nodes while a list is being walked. init_free_qxptrs must run before any
 * node can be taken.
 */
#include "kernel/qx_struct.h"

#include "kernel/jqMemHeap.h"
#include "platform/os/Fibre.h"
#include "platform/os/OSReport.h"

#include <cstring>

u32 global_instance_ctr = 0;
qxptr _qxptrs[QXPTR_POOL_SIZE];
qxlist free_qxptrs = nullptr;
qxlist master_clean_up_list = nullptr;
qxlist delayed_free_list = nullptr;

// These pairs fill the type-test slots of the tables: the is_ form returns the record and the not_
// form 0, so a test doubles as a checked cast.
qxhdr* is_qxproc(qxhdr* obj) {
    return obj;
}
qxhdr* not_qxproc(qxhdr*) {
    return nullptr;
}
qxhdr* is_qxpdata(qxhdr* obj) {
    return obj;
}
qxhdr* not_qxpdata(qxhdr*) {
    return nullptr;
}
qxhdr* is_qxsobj(qxhdr* obj) {
    return obj;
}
qxhdr* not_qxsobj(qxhdr*) {
    return nullptr;
}
qxhdr* is_qxmaterial(qxhdr* obj) {
    return obj;
}
qxhdr* not_qxmaterial(qxhdr*) {
    return nullptr;
}

void renew_global_instance_ctr() {
    // Only a counter below 0x80000000 is moved: 0x7FFFFFFF becomes 0xF0000000, while 0x80000000
    // stays.
    if (global_instance_ctr < 0x80000000u) global_instance_ctr = 0xF0000000u;
}

// Tries the smallest block class that fits, then each larger one when a heap is exhausted, and the
// wave heap last. Only the header is set here; the rest of the block is left as the heap gave it.
qxhdr* get_qxhdr(const qxvtbl* table, u32 size, const std::source_location& where) {
    struct SizeClass {
        u32 limit;
        _jqMemHeap** heap;
    };
    const SizeClass classes[] = {
        {FIXED_BLOCK_16_SIZE, &fixed_block_16_heap},
        {FIXED_BLOCK_32_SIZE, &fixed_block_32_heap},
        {FIXED_BLOCK_64_SIZE, &fixed_block_64_heap},
        {FIXED_BLOCK_128_SIZE, &fixed_block_128_heap},
        {FIXED_BLOCK_1024_SIZE, &fixed_block_1024_heap},
        {0xFFFFFFFFu, &wave_heap},
    };
    void* p = nullptr;
    for (const SizeClass& c : classes) {
        if (size > c.limit) continue;
        p = _jqMemMalloc(*c.heap, size, jqMEM_ALIGN_16, "get_qxhdr", where.file_name(),
                         s32(where.line()));
        if (p) break;
    }
    if (!p) return nullptr;
    qxhdr* h = static_cast<qxhdr*>(p);
    h->vtbl = table;
    h->instance = new_instance_number();
    return h;
}

void qxwalk_unlinking(qxptr* n);

namespace {

// A node released twice, or a list that leads into the pool, would put a cycle in the free list.
// Debug and sanitizer builds stop there; others report and leave the node alone.
#if !defined(NDEBUG) || defined(GAME_SANITIZE)
constexpr bool kStopOnPoolFault = true;
#else
constexpr bool kStopOnPoolFault = false;
#endif

__attribute__((cold, noinline)) void pool_fault(const char* what, const qxptr* n) {
    if (kStopOnPoolFault)
        OSPanic(__FILE__, __LINE__, "qxptr %p %s\n", static_cast<const void*>(n), what);
    OSReport("qxptr %p %s\n", static_cast<const void*>(n), what);
}

qxwalk* g_walks = nullptr; // innermost first
// Raised when all walks are dropped at once, so that the destructor of an older walk can tell it
// is no longer in the chain.
u32 g_walk_generation = 0;

qxptr* take_qxptr(qxhdr* obj, u8 flags) {
    qxptr* n = free_qxptrs;
    if (!n) return nullptr;
    // The link has to be read before the node is cleared, which also takes off its pooled mark.
    free_qxptrs = n->next;
    *n = qxptr{};
    n->object = obj;
    n->snapshot = obj ? obj->instance : 0;
    n->flags = flags;
    return n;
}

void unlink_qxptr(qxptr* n) {
    if (!n->owner) return;
    // Told while n->next is still intact, since a walk standing on this node takes its
    // continuation from there.
    if (g_walks) qxwalk_unlinking(n);
    if (n->prev)
        n->prev->next = n->next;
    else
        *n->owner = n->next;
    if (n->next) n->next->prev = n->prev;
    n->next = n->prev = nullptr;
    n->owner = nullptr;
}

// Releases stale nodes from n on; the first live node or 0. A node of the pool ends the walk.
qxptr* skip_stale(qxptr* n) {
    while (n && !qxptr_live(n)) {
        if (n->pooled) {
            pool_fault("is free but still reached from a list", n);
            return nullptr;
        }
        // Saved first, because releasing the node points its next into the free list. The object
        // is discarded, not destroyed, as a stale node has no claim on it.
        qxptr* next = n->next;
        discard_qxptr(n);
        n = next;
    }
    return n;
}

} // namespace

qxptr* get_qxptr_owns_qxhdr(qxhdr* obj) {
    return take_qxptr(obj, 0);
}
qxptr* get_qxptr_not_owns_qxhdr(qxhdr* obj) {
    return take_qxptr(obj, QXPTR_NOT_OWNER);
}

void init_free_qxptrs() {
    // All nodes return to the pool without their objects being destroyed. Other list heads are not
    // reset here and must not be followed afterwards.
    std::memset(static_cast<void*>(_qxptrs), 0, sizeof(_qxptrs));
    free_qxptrs = nullptr;
    for (qxptr& n : _qxptrs) {
        n.next = free_qxptrs;
        n.pooled = 1;
        free_qxptrs = &n;
    }
    // Walks of the old screen's lists are over; their frames were left without unwinding.
    g_walks = nullptr;
    ++g_walk_generation;
}

u32 free_qxptr_count() {
    u32 count = 0;
    // The bound ends the count if the free list has a cycle: a result of QXPTR_POOL_SIZE + 1 means
    // that it is damaged.
    for (qxptr* n = free_qxptrs; n && count <= QXPTR_POOL_SIZE; n = n->next)
        ++count;
    return count;
}

void destroy_qxptr(qxptr* n) {
    if (n->pooled) {
        pool_fault("is already free", n);
        return;
    }
    // Unlinked before the object is destroyed, so a destroy routine that walks the same list does
    // not meet this node.
    unlink_qxptr(n);
    qxhdr* obj = n->object;
    // An owning node destroys its object only while the instance still matches. One already
    // destroyed has instance 0, and a newer record at the same address has another number.
    if (obj && !(n->flags & QXPTR_NOT_OWNER) && n->snapshot == obj->instance && obj->instance != 0)
        qxhdr_destroy(obj);
    n->snapshot = 0;
    n->object = nullptr;
    n->flags = 0;
    n->pooled = 1;
    n->prev = nullptr;
    n->next = free_qxptrs;
    free_qxptrs = n;
}

void discard_qxptr(qxptr* n) {
    n->object = nullptr;
    destroy_qxptr(n);
}

void destroy_qxptrs(qxptr* n) {
    while (n) {
        qxptr* next = n->next;
        destroy_qxptr(n);
        n = next;
    }
}

void discard_qxptrs(qxptr* n) {
    while (n) {
        qxptr* next = n->next;
        discard_qxptr(n);
        n = next;
    }
}

void discard_list(qxlist* list) {
    discard_qxptrs(*list);
    *list = nullptr;
}

// The node must not be in a list already, since its old links are overwritten without being
// undone.
void insert_qxptr(qxptr* n, qxlist* list) {
    n->owner = list;
    n->next = *list;
    n->prev = nullptr;
    if (*list) (*list)->prev = n;
    *list = n;
}

void append_qxptr(qxptr* n, qxlist* list) {
    if (!*list) {
        insert_qxptr(n, list);
        return;
    }
    qxptr* last = *list;
    while (last->next)
        last = last->next;
    append_qxptr_after(n, last);
}

void insert_qxptr_before(qxptr* n, qxptr* at) {
    n->owner = at->owner;
    n->next = at;
    n->prev = at->prev;
    at->prev = n;
    if (n->prev)
        n->prev->next = n;
    else
        *n->owner = n;
}

void append_qxptr_after(qxptr* n, qxptr* at) {
    n->owner = at->owner;
    n->next = at->next;
    if (n->next) n->next->prev = n;
    at->next = n;
    n->prev = at;
}

qxptr* qx_insert(qxhdr* obj, qxlist* list) {
    // With an empty pool the result is 0, and the object is in no list and still the caller's to
    // destroy.
    qxptr* n = get_qxptr_owns_qxhdr(obj);
    if (n) insert_qxptr(n, list);
    return n;
}

qxptr* qx_append(qxhdr* obj, qxlist* list) {
    qxptr* n = get_qxptr_owns_qxhdr(obj);
    if (n) append_qxptr(n, list);
    return n;
}

qxptr* find_in_qxlist(qxhdr* obj, qxlist* list) {
    for (qxptr* n = first_qxptr(list); n; n = next_qxptr(n))
        if (n->object == obj) return n;
    return nullptr;
}

qxptr* qx_pull(qxhdr* obj, qxlist* list) {
    qxptr* n = find_in_qxlist(obj, list);
    // The node leaves the list but not its owning role: the caller inserts it elsewhere, destroys
    // it, or discards it to keep the object.
    if (n) unlink_qxptr(n);
    return n;
}

void qx_pull_destroy(qxhdr* obj, qxlist* list) {
    if (qxptr* n = qx_pull(obj, list)) destroy_qxptr(n);
}

void qx_pull_discard(qxhdr* obj, qxlist* list) {
    if (qxptr* n = qx_pull(obj, list)) discard_qxptr(n);
}

qxptr* first_qxptr(qxlist* list) {
    return skip_stale(*list);
}
qxptr* next_qxptr(qxptr* n) {
    return skip_stale(n->next);
}

qxhdr* first_qxhdr(qxlist* list) {
    qxptr* n = first_qxptr(list);
    return n ? n->object : nullptr;
}

// fn may destroy its own node or others, because the walk is registered. The result is that of the
// last call, or 0 for an empty list.
s32 apply_to_qxlist(qxapply_fn fn, qxlist* list) {
    if (!list) return 0;
    s32 result = 0;
    qxwalk walk;
    for (qxptr* n = first_qxptr(list); n; n = walk.next()) {
        walk.visit(n);
        result = fn(n->object, n->snapshot);
    }
    return result;
}

qxwalk::qxwalk() : outer_(g_walks), fibre_(os::Fibre::current()), generation_(g_walk_generation) {
    if (g_walks) g_walks->inner_ = this;
    g_walks = this;
}

qxwalk::~qxwalk() {
    if (generation_ != g_walk_generation) return; // forgotten
    // Walks on different fibres can end out of order, so this one may sit in the middle of the
    // chain and not be the innermost.
    if (inner_)
        inner_->outer_ = outer_;
    else
        g_walks = outer_;
    if (outer_) outer_->inner_ = inner_;
}

qxptr* qxwalk::next() {
    qxptr* n = gone_ ? after_ : cur_ ? cur_->next : nullptr;
    cur_ = nullptr;
    gone_ = false;
    return skip_stale(n);
}

void qxwalk_unlinking(qxptr* n) {
    for (qxwalk* w = g_walks; w; w = w->outer_) {
        if (w->gone_) {
            // In a list A, B, C, removing A during its visit sets after_ to B. Removing B as well
            // moves it on to C, which next() then returns.
            if (w->after_ == n) w->after_ = n->next;
        } else if (w->cur_ == n) {
            w->cur_ = nullptr;
            w->after_ = n->next;
            w->gone_ = true;
        }
    }
}

// Needed when a fibre's frames are abandoned without unwinding: its walks run no destructor and
// would leave pointers into a dead stack in the chain.
void qxwalk_forget_fibre(const void* fibre) {
    for (qxwalk* w = g_walks; w;) {
        qxwalk* outer = w->outer_;
        if (w->fibre_ == fibre) {
            if (w->inner_)
                w->inner_->outer_ = outer;
            else
                g_walks = outer;
            if (outer) outer->inner_ = w->inner_;
            w->inner_ = w->outer_ = nullptr;
            w->generation_ = g_walk_generation - 1; // its destructor, should it run, does nothing
        }
        w = outer;
    }
}

void swap_qxlists(qxlist* a, qxlist* b) {
    qxptr* t = *a;
    *a = *b;
    *b = t;
    // Unlinking the first node writes the list head through owner, so every node must name its new
    // head.
    for (qxptr* n = *a; n; n = n->next)
        n->owner = a;
    for (qxptr* n = *b; n; n = n->next)
        n->owner = b;
}

void purge_master_clean_up_list() {
    // The body is empty on purpose: stepping through the list releases the stale nodes, and live
    // ones stay.
    for (qxptr* n = first_qxptr(&master_clean_up_list); n; n = next_qxptr(n)) {
    }
}

// The node serves as a timer, with snapshot holding the frame count instead of an instance. This
// list must therefore not be read with first_qxptr or next_qxptr. Without a free node the block is
// released at once.
void free_mem_delayed(void* p, s32 frames) {
    qxptr* n = take_qxptr(nullptr, QXPTR_NOT_OWNER);
    if (!n) {
        free_mem(p);
        return;
    }
    n->object = static_cast<qxhdr*>(p); // a plain block: its contents are never read
    n->snapshot = u32(frames);
    insert_qxptr(n, &delayed_free_list);
}

void do_delayed_mem_frees() {
    qxptr* n = delayed_free_list;
    while (n) {
        qxptr* next = n->next;
        // A count of 3 drops to 2, then 1, and the block is freed on the third call. Counts of 1
        // or less free it on the first.
        if (s32(n->snapshot) < 2) { // the count minus 1 is below 1
            free_mem(n->object);
            n->object = nullptr;
            destroy_qxptr(n);
        } else {
            --n->snapshot;
        }
        n = next;
    }
}

void purge_delayed_mem_frees() {
    // Each round lowers every remaining count, so the loop ends after as many rounds as the
    // largest one.
    while (delayed_free_list)
        do_delayed_mem_frees();
}

void* get_mem(u32 n, const std::source_location& where) {
    return _jqMemMalloc(wave_heap, n, jqMEM_ALIGN_16, "get_mem", where.file_name(),
                        s32(where.line()));
}

void free_mem(void* p, const std::source_location& where) {
    if (p) _jqMemFree(p, where.file_name(), s32(where.line()));
}

void reset_wave_mem() {
    jqMemHeapWipe(wave_heap);
    // Pending frees would hand back blocks of the wiped heap, so the list is dropped. Its nodes
    // return to the pool only when init_free_qxptrs rebuilds it.
    delayed_free_list = nullptr;
}
