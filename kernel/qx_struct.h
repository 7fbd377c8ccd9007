#pragma once
// Headed records, their operation tables, and weak-reference lists of nodes from one fixed pool.
//
// Every listable record begins with a qxhdr: its operation table (which never changes) and an
// instance number that is new for every incarnation and 0 once the record is dead. Lists are
// chains of qxptr nodes; a node remembers the instance number its object had when it was listed,
// so a node whose object has died since (a stale node) is dropped by the next walk of its list.
#include "platform/os/OSTypes.h"

#include <source_location>

struct qxhdr;
struct qxptr;

using qxtest_fn = qxhdr* (*)(qxhdr* obj);
using qxdestroy_fn = void (*)(qxhdr* obj);

// Slots 0 to 4, common to every table. Tables with more slots begin with this struct.
struct qxvtbl {
    qxtest_fn proc_test;     // 0: is_qxproc / not_qxproc
    qxtest_fn pdata_test;    // 1: is_qxpdata / not_qxpdata
    qxtest_fn sobj_test;     // 2: is_qxsobj / not_qxsobj
    qxtest_fn material_test; // 3: is_qxmaterial / not_qxmaterial
    qxdestroy_fn destroy;    // 4: releases what the record owns, instance 0, frees it
};

struct qxhdr {
    const qxvtbl* vtbl;
    u32 instance; // 0 = dead
};

// The type tests: the is_ kind returns its argument, the not_ kind 0.
qxhdr* is_qxproc(qxhdr* obj);
qxhdr* not_qxproc(qxhdr* obj);
qxhdr* is_qxpdata(qxhdr* obj);
qxhdr* not_qxpdata(qxhdr* obj);
qxhdr* is_qxsobj(qxhdr* obj);
qxhdr* not_qxsobj(qxhdr* obj);
qxhdr* is_qxmaterial(qxhdr* obj);
qxhdr* not_qxmaterial(qxhdr* obj);

inline qxhdr* as_qxhdr(void* p) {
    return static_cast<qxhdr*>(p);
}
inline void qxhdr_destroy(qxhdr* obj) {
    obj->vtbl->destroy(obj);
}

// Instance numbers count down from this counter; a new record gets its decremented value.
extern u32 global_instance_ctr;
inline u32 new_instance_number() {
    return --global_instance_ctr;
}
// The renewal done by each system reset: below 0x80000000 the counter restarts at 0xF0000000.
void renew_global_instance_ctr();

// A list: the head word holding the first node (0 = empty).
using qxlist = qxptr*;

inline constexpr u8 QXPTR_NOT_OWNER = 0x80;

struct qxptr {
    qxhdr* object; // 0 only while the node is being released
    qxptr* next;
    qxptr* prev;
    qxlist* owner; // the head of the list the node is linked into
    u32 snapshot;  // the object's instance number when listed; frames left on the delayed-free list
    u8 flags;      // QXPTR_NOT_OWNER: destroying the node leaves the object alone
    u8 pooled;     // 1 while the node is in free_qxptrs
};

// A weak reference kept across frames.
struct qxitem {
    qxhdr* object;
    u32 instance;
};
inline void qxitem_set(qxitem* item, qxhdr* obj) {
    item->object = obj;
    item->instance = obj ? obj->instance : 0;
}
inline void qxitem_clear(qxitem* item) {
    item->object = nullptr;
    item->instance = 0;
}
// The object while the reference holds, else 0.
inline qxhdr* qxitem_get(const qxitem* item) {
    return item->object && item->object->instance == item->instance ? item->object : nullptr;
}

inline constexpr u32 QXPTR_POOL_SIZE = 3072;
extern qxptr _qxptrs[QXPTR_POOL_SIZE];
extern qxlist free_qxptrs;

// Allocation of headed records.
// The caller's file and line go to the heap's failure messages.
qxhdr* get_qxhdr(const qxvtbl* table, u32 size,
                 const std::source_location& where = std::source_location::current());

// Nodes.
qxptr* get_qxptr_owns_qxhdr(qxhdr* obj);
qxptr* get_qxptr_not_owns_qxhdr(qxhdr* obj);
void init_free_qxptrs();
void destroy_qxptr(qxptr* n);
void discard_qxptr(qxptr* n);
void destroy_qxptrs(qxptr* n);
void discard_qxptrs(qxptr* n);
void discard_list(qxlist* list);
// The nodes in free_qxptrs; a chain longer than the pool (a cycle) counts as QXPTR_POOL_SIZE + 1.
u32 free_qxptr_count();

// Linking; the node must be unlinked.
void insert_qxptr(qxptr* n, qxlist* list);
void append_qxptr(qxptr* n, qxlist* list);
void insert_qxptr_before(qxptr* n, qxptr* at);
void append_qxptr_after(qxptr* n, qxptr* at);
qxptr* qx_insert(qxhdr* obj, qxlist* list);
qxptr* qx_append(qxhdr* obj, qxlist* list);

// Finding and unlinking.
qxptr* find_in_qxlist(qxhdr* obj, qxlist* list);
qxptr* qx_pull(qxhdr* obj, qxlist* list);
void qx_pull_destroy(qxhdr* obj, qxlist* list);
void qx_pull_discard(qxhdr* obj, qxlist* list);

// Walking: every walker releases the stale nodes it meets and never hands one out.
inline bool qxptr_live(const qxptr* n) {
    return n->object && n->snapshot == n->object->instance;
}
qxptr* first_qxptr(qxlist* list);
qxptr* next_qxptr(qxptr* n);
qxhdr* first_qxhdr(qxlist* list);
// fn(object, instance) for every live node in order; the result of the last call, 0 when fn was
// never called. fn may destroy the current object but must not release its node.
using qxapply_fn = s32 (*)(qxhdr* obj, u32 instance);
s32 apply_to_qxlist(qxapply_fn fn, qxlist* list);
// Exchanges two lists; the nodes' owner fields follow their lists.
void swap_qxlists(qxlist* a, qxlist* b);

// A walk in progress over a list, safe against any list work done while a node is visited: when
// the visited node is unlinked (released by a nested walk, pulled, its list discarded), the walk
// goes on at the node that followed it, and so on for that one. Walks nest and may be held across
// a coroutine's sleep. A walk left without unwinding (a fibre abandoned or restarted) is forgotten
// through qxwalk_forget_fibre; init_free_qxptrs forgets every walk.
class qxwalk {
  public:
    qxwalk();
    ~qxwalk();
    qxwalk(const qxwalk&) = delete;
    qxwalk& operator=(const qxwalk&) = delete;
    void visit(qxptr* n) {
        cur_ = n;
        gone_ = false;
    }
    // The first live node after the visited one, releasing the stale nodes in between.
    qxptr* next();

  private:
    friend void qxwalk_unlinking(qxptr* n);
    friend void qxwalk_forget_fibre(const void* fibre);
    friend void init_free_qxptrs();
    qxptr* cur_ = nullptr;
    qxptr* after_ = nullptr; // once cur_ was unlinked: where the walk goes on
    bool gone_ = false;
    qxwalk* outer_ = nullptr;
    qxwalk* inner_ = nullptr;
    const void* fibre_ = nullptr;
    u32 generation_ = 0;
};
// Forgets the walks whose frames live on the fibre (about to be abandoned or restarted).
void qxwalk_forget_fibre(const void* fibre);

// Records that must not outlive the display; purged of dead entries at every main-loop pass.
extern qxlist master_clean_up_list;
void purge_master_clean_up_list();

// Delayed frees of heap blocks, counted in main-loop passes.
extern qxlist delayed_free_list;
void free_mem_delayed(void* p, s32 frames);
void do_delayed_mem_frees();
void purge_delayed_mem_frees();

// Plain memory of the wave heap.
void* get_mem(u32 n, const std::source_location& where = std::source_location::current());
void free_mem(void* p, const std::source_location& where = std::source_location::current());
void reset_wave_mem();
