/*
 * Exercises the kernel's record and list layer: records that begin with a qxhdr, the qxptr nodes
 * that link them into lists, and memory frees put off by a number of passes. A node keeps a
 * snapshot of its record's instance number, so tests destroy records behind a list's back and
 * check that the next walk drops the stale node without touching the memory again. The fixture
 * restarts the heaps, the instance counter and the node pool before each test, which lets the
 * tests compare exact numbers and pool counts. Destructions are counted in g_destroyed, which
 * tells the release of an owned record from the release of a node alone.
 */
#include "tests/support/GameHeaps.h"
#include "kernel/qx_struct.h"

#include "kernel/jqMemHeap.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "kernel/qx_sobj.h"
#include "pfx/qx_particle.h"
#include "platform/os/OSArena.h"
#include "stage/cam.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// A listable record that counts its destructions.
struct Rec {
    // Has to stay the first member: the tests cast between Rec* and qxhdr*, which works only while
    // both share one address.
    qxhdr header;
    s32 id;
};
s32 g_destroyed = 0;
// The instance number is cleared before the block goes back to the heap, so a node or qxitem that
// remembers the old number no longer matches this record.
void vdestroy_rec(qxhdr* h) {
    ++g_destroyed;
    h->instance = 0;
    free_mem(h);
}
// Slot order is proc, pdata, sobj and material test, then the destroy operation. Answering yes in
// the second slot makes a Rec plain process data to the kernel.
const qxvtbl vtbl_rec = {not_qxproc, is_qxpdata, not_qxsobj, not_qxmaterial, vdestroy_rec};

// Each call draws the next instance number through get_qxhdr, so the order of calls decides the
// numbers that tests compare. Gives null when the heap cannot serve.
Rec* make_rec(s32 id) {
    Rec* r = reinterpret_cast<Rec*>(get_qxhdr(&vtbl_rec, sizeof(Rec)));
    if (r) r->id = id;
    return r;
}

// Walks with first_qxptr and next_qxptr, which release stale nodes on the way. Calling this can
// therefore shorten the list and raise the pool's free count.
std::vector<s32> ids(qxlist* list) {
    std::vector<s32> out;
    for (qxptr* n = first_qxptr(list); n; n = next_qxptr(n))
        out.push_back(reinterpret_cast<Rec*>(n->object)->id);
    return out;
}

// Tests take this count before and after an operation, since a difference of one is how they see
// that a block was really freed.
u32 blocks_in_use(_jqMemHeap* h) {
    _jqMemHeapInfo i{};
    jqMemHeapGetInfo(h, &i);
    return i.blocksInUse;
}

// The heap's end address is exclusive: a pointer equal to it counts as outside.
bool inside(_jqMemHeap* h, const void* p) {
    _jqMemHeapInfo i{};
    jqMemHeapGetInfo(h, &i);
    auto a = reinterpret_cast<std::uintptr_t>(p);
    return a >= reinterpret_cast<std::uintptr_t>(i.start) &&
           a < reinterpret_cast<std::uintptr_t>(i.end);
}

class QxStruct : public ::testing::Test {
  protected:
    // The counter is zeroed before the renewal because renewal leaves a number with its top bit
    // set alone. Starting from 0 it becomes 0xF0000000, the base that the number checks count down
    // from.
    void SetUp() override {
        ASSERT_TRUE(start_game_heaps());
        global_instance_ctr = 0;
        renew_global_instance_ctr();
        init_free_qxptrs();
        // Heads left over from an earlier test would point at nodes that the pool has just taken
        // back.
        master_clean_up_list = nullptr;
        delayed_free_list = nullptr;
        g_destroyed = 0;
    }
    void TearDown() override { jqMemSystemResetForTest(); }
};

TEST_F(QxStruct, EveryTableAnswersOneTestAtMost) {
    struct Row {
        const qxvtbl* table;
        s32 yes; // the slot that answers yes, -1 for none
    };
    const Row rows[] = {
        {&vtbl_qxproc_nostack.base, 0},
        {&vtbl_qxproc_tinystack.base, 0},
        {&vtbl_qxproc_bigstack.base, 0},
        {&vtbl_qxpdata_generic, 1},
        {&vtbl_pfx, 1},
        {&vtbl_pfx_clone, 1},
        {&vtbl_pebble, 1},
        {&vtbl_qxpdata_camera, 1},
        {&vtbl_qxx_mem, -1},
        {&vtbl_qxx_rplight, -1},
        {&vtbl_qxobj, 1},
        {&vtbl_qxsobj.base, 2},
        {&vtbl_qxmaterial, 3},
    };
    // The type tests are called straight from each table's slots, so this header needs no table of
    // its own.
    qxhdr h{nullptr, 1};
    for (const Row& r : rows) {
        qxtest_fn tests[] = {r.table->proc_test, r.table->pdata_test, r.table->sobj_test,
                             r.table->material_test};
        // A yes is the header's own address and a no is null. A row with -1 expects null from all
        // four slots.
        for (s32 slot = 0; slot < 4; ++slot)
            EXPECT_EQ(tests[slot](&h), slot == r.yes ? &h : nullptr) << slot;
        EXPECT_NE(r.table->destroy, nullptr);
    }
}

// The sizes sit on both sides of the class limits: 64 bytes still go to the 16 heap while 65 go to
// the 32 heap, and 4097 is past the last fixed block size and lands in the wave heap.
TEST_F(QxStruct, SizeClassesAndInstanceNumbers) {
    struct Row {
        u32 size;
        _jqMemHeap** heap;
    };
    const Row rows[] = {{16, &fixed_block_16_heap},     {64, &fixed_block_16_heap},
                        {65, &fixed_block_32_heap},     {129, &fixed_block_64_heap},
                        {257, &fixed_block_128_heap},   {513, &fixed_block_1024_heap},
                        {4096, &fixed_block_1024_heap}, {4097, &wave_heap}};
    // The counter is lowered before it is used, so the first record carries 0xEFFFFFFF and the
    // eighth 0xEFFFFFF8.
    u32 expected = 0xF0000000u;
    for (const Row& r : rows) {
        qxhdr* h = get_qxhdr(&vtbl_rec, r.size);
        ASSERT_NE(h, nullptr) << r.size;
        EXPECT_TRUE(inside(*r.heap, h)) << r.size;
        EXPECT_EQ(h->vtbl, &vtbl_rec);
        EXPECT_EQ(h->instance, --expected);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(h) % 16, 0u);
    }
    // No heap can serve: 0, and no number is drawn.
    testing::internal::CaptureStderr();
    EXPECT_EQ(get_qxhdr(&vtbl_rec, 0xF0000000u), nullptr);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(global_instance_ctr, expected);
}

// Renewal replaces a counter whose top bit is clear and keeps the others: 0x7FFFFFFF becomes
// 0xF0000000, while 0x80000000 stays as it is.
TEST_F(QxStruct, CounterRenewal) {
    struct Row {
        u32 before, after;
    };
    for (Row r : {Row{0, 0xF0000000u}, Row{0x7FFFFFFFu, 0xF0000000u}, Row{0x80000000u, 0x80000000u},
                  Row{0xEFFFFFFFu, 0xEFFFFFFFu}}) {
        global_instance_ctr = r.before;
        renew_global_instance_ctr();
        EXPECT_EQ(global_instance_ctr, r.after) << std::hex << r.before;
    }
    // Numbers pass below 0x80000000; the next reset starts over at 0xF0000000.
    global_instance_ctr = 0x80000001u;
    Rec* a = make_rec(1);
    Rec* b = make_rec(2);
    EXPECT_EQ(a->header.instance, 0x80000000u);
    EXPECT_EQ(b->header.instance, 0x7FFFFFFFu);
    // By now the counter stands at 0x7FFFFFFF, so this renewal lifts it to 0xF0000000 and the
    // third record draws 0xEFFFFFFF.
    renew_global_instance_ctr();
    EXPECT_EQ(make_rec(3)->header.instance, 0xEFFFFFFFu);
}

TEST_F(QxStruct, PoolOrderAndExhaustion) {
    EXPECT_EQ(free_qxptr_count(), QXPTR_POOL_SIZE);
    Rec* r = make_rec(1);
    qxlist list = nullptr;
    qxptr* first = qx_insert(&r->header, &list);
    // A fresh pool hands out its nodes from the end of the array.
    EXPECT_EQ(first, &_qxptrs[QXPTR_POOL_SIZE - 1]);
    EXPECT_EQ(first->snapshot, r->header.instance);
    EXPECT_EQ(first->owner, &list);
    qxlist other = nullptr;
    // These nodes are neither linked nor released. They just drain the pool, and the next SetUp
    // fills it again.
    while (free_qxptrs)
        ASSERT_NE(get_qxptr_not_owns_qxhdr(&r->header), nullptr);
    Rec* s = make_rec(2);
    // With the pool empty both link calls return null and leave the list heads as they were, so
    // the caller still holds an unlinked record.
    EXPECT_EQ(qx_insert(&s->header, &other), nullptr);
    EXPECT_EQ(qx_append(&s->header, &list), nullptr);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(ids(&list), std::vector<s32>{1});
    // Delayed frees with no node free the block at once.
    void* block = get_mem(32);
    // The block came from the wave heap, so a count lower by one right after the call shows that
    // the five passes were skipped.
    u32 used = blocks_in_use(wave_heap);
    free_mem_delayed(block, 5);
    EXPECT_EQ(blocks_in_use(wave_heap), used - 1);
    EXPECT_EQ(delayed_free_list, nullptr);
}

// Builds the order 0 to 4 out of sequence with four different link calls: 2 first, 0 before the
// head, 4 at the tail, then 1 before and 3 after the node of record 2.
TEST_F(QxStruct, LinkingKeepsOrderAndOwners) {
    qxlist list = nullptr;
    Rec* r[5];
    for (s32 i = 0; i < 5; ++i)
        r[i] = make_rec(i);
    qxptr* n2 = qx_append(&r[2]->header, &list);
    qx_insert(&r[0]->header, &list);
    qx_append(&r[4]->header, &list);
    qxptr* n1 = get_qxptr_owns_qxhdr(&r[1]->header);
    insert_qxptr_before(n1, n2);
    qxptr* n3 = get_qxptr_owns_qxhdr(&r[3]->header);
    append_qxptr_after(n3, n2);
    EXPECT_EQ(ids(&list), (std::vector<s32>{0, 1, 2, 3, 4}));
    // Follows the raw next pointers instead of next_qxptr, so the links are checked exactly as the
    // calls left them, with nothing released on the way.
    for (qxptr* n = list; n; n = n->next) {
        EXPECT_EQ(n->owner, &list);
        if (n->next) {
            EXPECT_EQ(n->next->prev, n);
        }
    }
    EXPECT_EQ(find_in_qxlist(&r[3]->header, &list), n3);
    EXPECT_EQ(first_qxhdr(&list), &r[0]->header);
    // Destroying from the head empties the list and destroys every owned record.
    destroy_qxptrs(list);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(g_destroyed, 5);
    EXPECT_EQ(free_qxptr_count(), QXPTR_POOL_SIZE);
}

TEST_F(QxStruct, StaleNodesAreReleasedWithoutDestroy) {
    qxlist list = nullptr;
    Rec* r[4];
    // Inserting at the head from 3 down to 0 leaves the list in the order 0, 1, 2, 3.
    for (s32 i = 3; i >= 0; --i) {
        r[i] = make_rec(i);
        qx_insert(&r[i]->header, &list);
    }
    qxptr* head = list;
    qxhdr_destroy(&r[1]->header);
    qxhdr_destroy(&r[2]->header);
    EXPECT_EQ(g_destroyed, 2);
    // Two stale nodes in a row after the head.
    qxptr* next = next_qxptr(head);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(reinterpret_cast<Rec*>(next->object)->id, 3);
    // The head is joined straight to the node of record 3. The nodes of 1 and 2 are back in the
    // pool, which leaves two in use.
    EXPECT_EQ(head->next, next);
    EXPECT_EQ(free_qxptr_count(), QXPTR_POOL_SIZE - 2);
    EXPECT_EQ(g_destroyed, 2);
    // Freed memory reused at the same address: the old node and reference never reach it.
    qxitem item;
    qxitem_set(&item, &r[3]->header);
    qxhdr_destroy(&r[3]->header);
    Rec* again = make_rec(9);
    // The rest proves something only if the heap gives back the same address. The new record there
    // has another instance number, which is what the old node and the item fail to match.
    ASSERT_EQ(again, r[3]);
    EXPECT_EQ(qxitem_get(&item), nullptr);
    EXPECT_EQ(ids(&list), std::vector<s32>{0});
    destroy_qxptrs(list);
    EXPECT_EQ(g_destroyed, 4); // r0 only, besides the three destroyed directly
    EXPECT_EQ(again->header.vtbl, &vtbl_rec);
    EXPECT_NE(again->header.instance, 0u);
}

// Both pull calls unlink the record's node. Discard leaves the record alive, while destroy ends
// it, so one destruction is counted for the two calls.
TEST_F(QxStruct, PullDestroyDiscard) {
    qxlist list = nullptr;
    Rec* a = make_rec(1);
    Rec* b = make_rec(2);
    qx_insert(&a->header, &list);
    qx_insert(&b->header, &list);
    qx_pull_discard(&a->header, &list);
    EXPECT_EQ(ids(&list), std::vector<s32>{2});
    EXPECT_NE(a->header.instance, 0u);
    qx_pull_destroy(&b->header, &list);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(b->header.instance, 0u);
    EXPECT_EQ(g_destroyed, 1);
    // Non-owning nodes release only themselves.
    qxptr* n = get_qxptr_not_owns_qxhdr(&a->header);
    insert_qxptr(n, &list);
    destroy_qxptrs(list);
    EXPECT_EQ(list, nullptr);
    EXPECT_NE(a->header.instance, 0u);
    EXPECT_EQ(free_qxptr_count(), QXPTR_POOL_SIZE);
}

std::vector<s32> g_seen;
// Checks that the walk hands over the object's own instance number, and does so before record 2 is
// destroyed.
s32 see(qxhdr* obj, u32 instance) {
    EXPECT_EQ(obj->instance, instance);
    Rec* r = reinterpret_cast<Rec*>(obj);
    g_seen.push_back(r->id);
    if (r->id == 2) qxhdr_destroy(obj); // the current object may die
    return r->id * 10;
}

// A null list pointer and an empty list both give 0. Otherwise the result is that of the last
// step: record 3 comes last, so both walks return 30 even after record 2 has died.
TEST_F(QxStruct, ApplyToList) {
    EXPECT_EQ(apply_to_qxlist(see, nullptr), 0);
    qxlist list = nullptr;
    EXPECT_EQ(apply_to_qxlist(see, &list), 0);
    for (s32 i = 3; i >= 1; --i)
        qx_insert(&make_rec(i)->header, &list);
    g_seen.clear();
    EXPECT_EQ(apply_to_qxlist(see, &list), 30);
    EXPECT_EQ(g_seen, (std::vector<s32>{1, 2, 3}));
    g_seen.clear();
    EXPECT_EQ(apply_to_qxlist(see, &list), 30);
    EXPECT_EQ(g_seen, (std::vector<s32>{1, 3}));
}

// A record whose destroy operation walks a list (as later destroy operations look up their
// neighbours); the walk releases the record's own node, now stale.
qxlist* g_walked = nullptr;
// The order matters: the number is cleared first so that the walk finds this record's node stale,
// and the block is freed last because the look-up still works with the header.
void vdestroy_walker(qxhdr* h) {
    ++g_destroyed;
    h->instance = 0;
    find_in_qxlist(h, g_walked);
    free_mem(h);
}
const qxvtbl vtbl_walker = {not_qxproc, is_qxpdata, not_qxsobj, not_qxmaterial, vdestroy_walker};
Rec* make_walker(s32 id) {
    Rec* r = reinterpret_cast<Rec*>(get_qxhdr(&vtbl_walker, sizeof(Rec)));
    r->id = id;
    return r;
}

// What the step at record 2 does to the list being walked.
enum class Step { DestroyWalking, PullDiscard, KillNext, KillNextTwo, Append, DiscardAll, Swap };
Step g_step;
qxlist g_other = nullptr;
// Does nothing but note the id until record 2 comes up, then changes the walked list in the way
// g_step asks for while apply_to_qxlist is still in the middle of it.
s32 step_at_two(qxhdr* obj, u32) {
    Rec* r = reinterpret_cast<Rec*>(obj);
    g_seen.push_back(r->id);
    if (r->id != 2) return 0;
    // Looked up before anything is changed, because two of the steps reach the following records
    // through this node.
    qxptr* self = find_in_qxlist(obj, g_walked);
    switch (g_step) {
    case Step::DestroyWalking:
        qxhdr_destroy(obj);
        break;
    case Step::PullDiscard:
        qx_pull_discard(obj, g_walked);
        break;
    case Step::KillNext:
        qx_pull_destroy(self->next->object, g_walked);
        break;
    case Step::KillNextTwo: {
        // Both records are picked up before either is destroyed: a walker's destroy operation
        // walks the list and releases stale nodes, so self->next would no longer lead to them.
        qxhdr* third = self->next->object;
        qxhdr* fourth = self->next->next->object;
        qxhdr_destroy(third);
        qxhdr_destroy(fourth);
        qx_pull_discard(obj, g_walked); // the two stale nodes follow the removed current one
        // The empty body is intended, as the walk itself sends the stale nodes back to the pool.
        for (qxptr* n = first_qxptr(g_walked); n; n = next_qxptr(n)) {
        }
        break;
    }
    case Step::Append:
        qx_append(&make_walker(9)->header, g_walked);
        break;
    case Step::DiscardAll:
        destroy_qxptrs(*g_walked);
        break;
    case Step::Swap:
        // The nodes move to g_other under the running walk, which goes on along them: all five
        // records are seen, yet the walked list ends up empty.
        swap_qxlists(g_walked, &g_other);
        break;
    }
    return 0;
}

TEST_F(QxStruct, ApplyToListSurvivesAnyListWorkInTheStep) {
    struct Case {
        const char* name;
        Step step;
        std::vector<s32> seen;
        std::vector<s32> left; // live records on the walked list afterwards
    };
    // For example, releasing around the current record destroys 3 and 4 and discards 2, so the
    // step sees 1, 2, 5 and the list keeps 1 and 5. A record appended during the walk is still
    // visited.
    const Case cases[] = {
        {"the destroy walks the list", Step::DestroyWalking, {1, 2, 3, 4, 5}, {1, 3, 4, 5}},
        {"the current node is pulled", Step::PullDiscard, {1, 2, 3, 4, 5}, {1, 3, 4, 5}},
        {"the next node is released", Step::KillNext, {1, 2, 4, 5}, {1, 2, 4, 5}},
        {"released around the current", Step::KillNextTwo, {1, 2, 5}, {1, 5}},
        {"a node is appended", Step::Append, {1, 2, 3, 4, 5, 9}, {1, 2, 3, 4, 5, 9}},
        {"the list is destroyed", Step::DiscardAll, {1, 2}, {}},
        {"the list is swapped away", Step::Swap, {1, 2, 3, 4, 5}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case begins with a full pool, so the count at its end shows whether a node was
        // lost.
        init_free_qxptrs();
        qxlist list = nullptr;
        g_other = nullptr;
        g_walked = &list;
        for (s32 i = 5; i >= 1; --i)
            qx_insert(&make_walker(i)->header, &list);
        g_step = c.step;
        g_seen.clear();
        apply_to_qxlist(step_at_two, &list);
        EXPECT_EQ(g_seen, c.seen);
        EXPECT_EQ(ids(&list), c.left);
        destroy_qxptrs(list);
        // Holds nodes after the swap case alone; in the other cases this head is null.
        destroy_qxptrs(g_other);
        EXPECT_EQ(free_qxptr_count(), QXPTR_POOL_SIZE);
    }
}

// After a system reset every node is back in the pool: a list head kept from the old screen leads
// into the pool, and releasing a free node again would put a cycle in the free list.
TEST_F(QxStruct, ReleasingAFreeNodeIsNeverSilent) {
    Rec* r = make_rec(1);
    qxlist kept = nullptr;
    qxptr* n = qx_insert(&r->header, &kept);
    qxhdr_destroy(&r->header); // stale, still linked
    // Refills the pool but knows nothing of the local head, which still points at the node now
    // marked free.
    init_free_qxptrs();
#if !defined(NDEBUG) || defined(GAME_SANITIZE)
    // A death test runs its statement in a child process, so the pool of this process is untouched
    // and still full for the last check.
    EXPECT_DEATH(destroy_qxptr(n), "is already free");
    EXPECT_DEATH(first_qxptr(&kept), "is free but still reached from a list");
#else
    // In this build the kernel reports and carries on: the release is refused and the walk returns
    // null.
    testing::internal::CaptureStderr();
    destroy_qxptr(n);
    EXPECT_EQ(first_qxptr(&kept), nullptr);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("is already free"), std::string::npos) << out;
    EXPECT_NE(out.find("is free but still reached from a list"), std::string::npos) << out;
#endif
    EXPECT_EQ(free_qxptr_count(), QXPTR_POOL_SIZE);
}

// The kernel's allocations name their caller in the heap's failure messages.
TEST_F(QxStruct, HeapMessagesNameTheCaller) {
    void* p = get_mem(64);
    free_mem(p);
    testing::internal::CaptureStderr();
    // Names the line of the call just below, so the two must stay next to each other. The same
    // holds for the two pairs that follow.
    const s32 freed_at = __LINE__ + 1;
    free_mem(p);
    const s32 huge_at = __LINE__ + 1;
    EXPECT_EQ(get_mem(0xFFFFF000u), nullptr);
    const s32 record_at = __LINE__ + 1;
    EXPECT_EQ(get_qxhdr(&vtbl_rec, 0xFFFFF000u), nullptr);
    const std::string out = testing::internal::GetCapturedStderr();
    for (s32 line : {freed_at, huge_at, record_at}) {
        const std::string where = "file: qx_struct_test.cpp L: " + std::to_string(line) + "\n";
        EXPECT_NE(out.find(where), std::string::npos) << where << out;
    }
}

// Checks that a swap also hands over the owner links: afterwards the stash holds 2 and 1, and the
// screen holds 3.
TEST_F(QxStruct, SwappedListsKeepTheirOwnNodes) {
    qxlist screen = nullptr, stash = nullptr;
    Rec* a = make_rec(1);
    Rec* b = make_rec(2);
    Rec* c = make_rec(3);
    qx_insert(&a->header, &screen);
    qx_insert(&b->header, &screen);
    qx_insert(&c->header, &stash);
    swap_qxlists(&screen, &stash);
    EXPECT_EQ(ids(&screen), std::vector<s32>{3});
    // The head record of the stashed list dies; walking the stash releases its node.
    qxhdr_destroy(&b->header);
    EXPECT_EQ(ids(&stash), std::vector<s32>{1});
    EXPECT_EQ(ids(&screen), std::vector<s32>{3});
    // Pulling the last record has to clear the head named screen, although the node was first
    // linked through stash.
    qx_pull_discard(&c->header, &screen);
    EXPECT_EQ(screen, nullptr);
    EXPECT_EQ(ids(&stash), std::vector<s32>{1});
    swap_qxlists(&screen, &stash);
    EXPECT_EQ(ids(&screen), std::vector<s32>{1});
    EXPECT_EQ(stash, nullptr);
    EXPECT_EQ(screen->owner, &screen);
}

TEST_F(QxStruct, DelayedFrees) {
    struct Row {
        s32 frames;
        s32 freed_at_pass;
    };
    // A count of 3 frees on the third pass, while zero and negative counts free on the first. The
    // lowest s32 is included because taking one from it would overflow.
    for (Row r : {Row{3, 3}, Row{1, 1}, Row{0, 1}, Row{-5, 1}, Row{-2147483647 - 1, 1}}) {
        void* p = get_mem(64);
        u32 used = blocks_in_use(wave_heap);
        free_mem_delayed(p, r.frames);
        s32 pass = 0;
        // The limit of ten ends the loop if the block is never freed, and the pass check then
        // fails.
        while (blocks_in_use(wave_heap) == used && pass < 10) {
            ++pass;
            do_delayed_mem_frees();
        }
        EXPECT_EQ(pass, r.freed_at_pass) << r.frames;
        EXPECT_EQ(delayed_free_list, nullptr);
    }
    EXPECT_EQ(free_qxptr_count(), QXPTR_POOL_SIZE);
    // Purge frees everything now.
    u32 used = blocks_in_use(wave_heap);
    free_mem_delayed(get_mem(16), 50);
    free_mem_delayed(get_mem(16), 2);
    purge_delayed_mem_frees();
    EXPECT_EQ(blocks_in_use(wave_heap), used);
    // A wave reset forgets the list without freeing.
    free_mem_delayed(get_mem(16), 4);
    reset_wave_mem();
    EXPECT_EQ(delayed_free_list, nullptr);
}

// The purge drops the node of the dead record from the clean-up list and leaves the live wrapper
// linked, so it destroys nothing itself.
TEST_F(QxStruct, MasterCleanUpAndWrappedMemory) {
    void* block = get_mem(100);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(inside(wave_heap, block));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u);
    qxx_mem* m = get_qxx_mem(block);
    Rec* r = make_rec(1);
    qx_insert(&m->header, &master_clean_up_list);
    qx_insert(&r->header, &master_clean_up_list);
    qxhdr_destroy(&r->header);
    purge_master_clean_up_list();
    EXPECT_EQ(first_qxhdr(&master_clean_up_list), &m->header);
    EXPECT_EQ(master_clean_up_list->next, nullptr);
    u32 used = blocks_in_use(wave_heap);
    destroy_qxptrs(master_clean_up_list);
    EXPECT_EQ(master_clean_up_list, nullptr);
    EXPECT_LT(blocks_in_use(wave_heap), used); // block and wrapper freed
}

// The effect owns two objects, but one has died beforehand. Its destroy operation reaches them
// through qxitems, which yield nothing for the dead one.
TEST_F(QxStruct, EffectDestroysItsLiveObjectsOnce) {
    pfx* e = reinterpret_cast<pfx*>(get_qxhdr(&vtbl_pfx, sizeof(pfx)));
    Rec* render = make_rec(1);
    Rec* emitter = make_rec(2);
    e->flags = PFX_OWNS_RENDER_OBJ | PFX_OWNS_EMITTER_OBJ;
    qxitem_set(&e->render_obj, &render->header);
    qxitem_set(&e->emitter_obj, &emitter->header);
    e->particle_memory = static_cast<u8*>(get_mem(128));
    qxhdr_destroy(&emitter->header); // already dead: not destroyed again
    // Forgets the emitter's own destruction, so the count below is what the effect alone caused.
    g_destroyed = 0;
    qxlist list = nullptr;
    qx_insert(&e->header, &list);
    destroy_qxptrs(list);
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_EQ(render->header.instance, 0u);
    ASSERT_NE(delayed_free_list, nullptr);
    // The particle memory is not freed along with the effect but put on the delayed list, with 3
    // in its node's snapshot.
    EXPECT_EQ(delayed_free_list->snapshot, 3u);
    purge_delayed_mem_frees();
}

} // namespace
