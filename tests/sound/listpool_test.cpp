/*
 * Checks an index-addressed node pool, its intrusive lists, and the sound buses that are built
 * from both. The pool tests each attach a fresh pool of four nodes to their own memory, then
 * allocate, link, look up and free nodes, comparing the debug output with the refusal expected.
 * The bus tests run on a started sound system and use the global pools and the global master bus,
 * so they put back what they change. There, a change flag set on one bus is carried down to its
 * slaves and their sounds by the next tick.
 */
#include "sound/listpool.h"

#include <vector>

#include "VorqFixture.h"
#include "sound/vorqbus.h"

namespace {

// The pool keeps pointers into mem, so both live together in the fixture and each test gets a new
// pair.
struct Pool : ::testing::Test {
    static constexpr u32 kCount = 4;
    std::vector<unsigned char> mem = std::vector<unsigned char>(ListPoolBytes(kCount, 12));
    ListPool pool{};

    void SetUp() override {
        testing::internal::CaptureStderr();
        ASSERT_EQ(ListPoolAttach(&pool, mem.data(), kCount, 12), 1);
        // The message ends in an address that differs from run to run, so only its start is
        // compared; rfind with position 0 matches nowhere but at the beginning.
        EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("ListPoolAttach: 4 elts of size 12 at 0x", 0), 0u);
    }
};

TEST_F(Pool, AttachRefusesWhatItCannotServe) {
    ListPool p{};
    struct {
        ListPool* pool;
        void* mem;
        u32 count;
        const char* message;
    } cases[] = {{nullptr, mem.data(), 4, "ListPoolAttach NULL == pool\n"},
                 {&p, nullptr, 4, "ListPoolAttach NULL == mem\n"},
                 {&p, mem.data(), 0, "ListPoolAttach to what?  elts == 0\n"}};
    for (auto c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(ListPoolAttach(c.pool, c.mem, c.count, 12), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    }
    EXPECT_EQ(pool.nodes[1].data, mem.data() + 12) << "each node's element";
    // Four elements of 12 bytes take 48 bytes, so the node array begins at offset 48 of the same
    // block.
    EXPECT_EQ(reinterpret_cast<unsigned char*>(pool.nodes) - mem.data(), 48)
        << "the nodes follow the elements";
}

TEST_F(Pool, FreeingANodeTwiceDoesNothingTheSecondTime) {
    ListNode* a = ListNodeAlloc(&pool);
    ListNode* b = ListNodeAlloc(&pool);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(pool.inUse, 2u);
    ListNodeFree(&pool, a);
    const u16 generation = a->generation;
    ListNodeFree(&pool, a);
    // One node is left in use, b: the repeated free must neither lower the count again nor move
    // the generation on.
    EXPECT_EQ(pool.inUse, 1u);
    EXPECT_EQ(a->generation, generation);
    // The free list holds a once: the pool still hands out three distinct nodes.
    ListNode* n[3] = {ListNodeAlloc(&pool), ListNodeAlloc(&pool), ListNodeAlloc(&pool)};
    EXPECT_NE(n[0], n[1]);
    EXPECT_NE(n[1], n[2]);
    EXPECT_NE(n[0], n[2]);
    EXPECT_EQ(ListNodeAlloc(&pool), nullptr) << "all four taken";

    // A node that does not lie in the pool's own array, to be refused by its address.
    ListNode outside{};
    struct {
        ListPool* pool;
        ListNode* node;
        const char* message;
    } cases[] = {{nullptr, b, "ListPoolReset NULL pool\n"},
                 {&pool, nullptr, "ListNodeFree NULL node\n"},
                 {&pool, &outside, "ListNodeFree invalid Node 0x"}};
    for (auto c : cases) {
        testing::internal::CaptureStderr();
        ListNodeFree(c.pool, c.node);
        EXPECT_EQ(testing::internal::GetCapturedStderr().rfind(c.message, 0), 0u) << c.message;
    }
    ListPool never{};
    testing::internal::CaptureStderr();
    // b belongs to the other pool and is still taken; the refusal must leave that pool's count at
    // four.
    ListNodeFree(&never, b);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ListPoolReset pool was never Attached\n");
    EXPECT_EQ(pool.inUse, 4u);
}

TEST_F(Pool, AnIdentifierFromBeforeAFreeFindsNothing) {
    ListNode* n = ListNodeAlloc(&pool);
    const u32 id = ListNodeID(&pool, n);
    // The upper 16 bits of an identifier are the node's position in the pool's array.
    EXPECT_EQ(id >> 16, u32(n - pool.nodes));
    EXPECT_EQ(ListNodeFind(&pool, id), n);
    ListNodeFree(&pool, n);
    ListNode* again = nullptr;
    // No order of reuse is assumed: at most four allocations are made, stopping once n comes back.
    // Its new identifier then works while the old one, with the same index, is reported as stale.
    for (u32 i = 0; i < kCount && again != n; ++i)
        again = ListNodeAlloc(&pool);
    ASSERT_EQ(again, n) << "the same node taken again";
    EXPECT_EQ(ListNodeFind(&pool, ListNodeID(&pool, n)), n);

    ListPool never{};
    struct {
        const ListPool* pool;
        u32 id;
        const char* message;
    } cases[] = {{&pool, id, "ListNodeFind: Stale ID 0x"},
                 {&pool, 9u << 16, "ListNodeFind: id 00090000 exceeds pool size (4)\n"},
                 {&never, 0, "ListNodeFind pool was never Attached\n"},
                 {nullptr, 0, "ListNodeFind NULL pool\n"}};
    for (auto c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(ListNodeFind(c.pool, c.id), nullptr) << c.message;
        EXPECT_EQ(testing::internal::GetCapturedStderr().rfind(c.message, 0), 0u) << c.message;
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(ListNodeData(&pool, nullptr), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ListNodeData NULL node\n");
}

TEST_F(Pool, NodesMoveBetweenListsAndRemoveAdvancesTheCursor) {
    ListNode* first = nullptr;
    ListNode* second = nullptr;
    ListNode* a = ListNodeAlloc(&pool);
    ListNode* b = ListNodeAlloc(&pool);
    ListNode* c = ListNodeAlloc(&pool);
    ListInsert(&first, a);
    ListInsert(&first, b);
    ListInsert(&first, c); // c b a
    EXPECT_EQ(first, c);
    EXPECT_EQ(ListNext(c), b);
    testing::internal::CaptureStderr();
    ListInsert(&second, b);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ListInsert: was in another list, performing REMOVE first\n");
    EXPECT_EQ(ListNext(c), a);
    EXPECT_EQ(second, b);

    // The cursor is a separate variable from the list's head. Removing c through it moves the
    // cursor on to a, and the real head, first, must follow as well because c was its first node.
    ListNode* cursor = c;
    EXPECT_EQ(ListRemove(&cursor), c);
    EXPECT_EQ(cursor, a);
    EXPECT_EQ(first, a);
    EXPECT_EQ(ListRemove(&first), a);
    EXPECT_EQ(first, nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ListRemove(&first), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ListRemove: NULL node, ignored\n");

    ListNodeFree(&pool, b); // freed while in a list: the list lets go of it
    EXPECT_EQ(second, nullptr);
}

// ---- buses ----

using vorqtest::Vorq;

TEST_F(Vorq, ASystemWithoutBusesWalksNothing) {
    const vorqSoundHandle h = play(-1, 1, 0.5f);
    g_busDefault.changeFlags = VORQ_BUS_CHANGE_VOL | VORQ_BUS_START;
    vorqUpdateBuses(msi);
    vorqUpdateBuses(nullptr);
    // Half of the event's volume 127 is 63.5, held as 63; the bus walk must leave it there.
    EXPECT_EQ(vorqSoundFromHandle(h)->vol, 63);
    EXPECT_EQ(g_busDefault.changeFlags, VORQ_BUS_CHANGE_VOL | VORQ_BUS_START)
        << "no bus took the master's changes";
    EXPECT_EQ(g_busDefault.effVol, 1.0f);
    // The master bus is global and outlives the test, so a flag left set would reach the next
    // test's buses.
    g_busDefault.changeFlags = 0;
}

// A bus under the master with a slave bus: volumes compound down the hierarchy, held sounds
// start when the bus says so, and sounds that have ended leave the bus.
TEST_F(Vorq, BusesCompoundTheirVolumesAndStartPreparedSounds) {
    auto bus_node = [&](vorqBus* master) {
        ListNode* n = ListNodeAlloc(&g_busListPool);
        // The bus lives in the node's own element, so it lasts only until the node is freed.
        auto* bus = static_cast<vorqBus*>(ListNodeData(&g_busListPool, n));
        *bus = vorqBus{};
        bus->master = master;
        bus->system = msi;
        bus->vol = 0.5f;
        bus->pitch = 1.0f;
        bus->third = 1.0f;
        return n;
    };
    auto attach = [](vorqBus* bus, vorqSound* ms) {
        ListNode* n = ListNodeAlloc(&g_soundListPool);
        // Here the node's data is redirected to the sound itself, which the bus list refers to but
        // does not hold.
        n->data = ms;
        ListInsert(&bus->sounds, n);
        return n;
    };
    ListNode* top_node = bus_node(&g_busDefault);
    auto* top = static_cast<vorqBus*>(top_node->data);
    // A bus is tied in twice: its master pointer names the bus above, and the list it sits in
    // decides where the walk from the system finds it.
    ListInsert(&msi->buses, top_node);
    ListNode* slave_node = bus_node(top);
    auto* slave = static_cast<vorqBus*>(slave_node->data);
    ListInsert(&top->slaves, slave_node);

    const vorqSoundHandle playing = play();
    const vorqSoundHandle held =
        vorqBankPlayVolPanPitch(bank, 0, -1, 1, VORQ_PLAY_PREPARE, 1.0f, 0.0f, 1.0f);
    const vorqSoundHandle ended = play();
    attach(slave, vorqSoundFromHandle(playing));
    attach(slave, vorqSoundFromHandle(held));
    ListNode* gone = attach(slave, vorqSoundFromHandle(ended));
    vorqSoundFromHandle(ended)->event = nullptr; // its program has ended

    // Only top is flagged. With the master at 1.0, top becomes 0.5 and slave 0.5 * 0.5 = 0.25, so
    // the playing sound goes to 127 * 0.25 = 31.75, held as 31.
    top->changeFlags = VORQ_BUS_CHANGE_VOL | VORQ_BUS_START;
    EXPECT_EQ(vorqTick(), 0);
    EXPECT_FLOAT_EQ(top->effVol, 0.5f);
    EXPECT_FLOAT_EQ(slave->effVol, 0.25f);
    EXPECT_EQ(vorqSoundFromHandle(playing)->vol, 31);
    EXPECT_TRUE(vorqSoundIsPlaying(held)) << "started by the bus";
    EXPECT_FALSE(vorqSoundIsValid(ended)) << "stopped and let go";
    // The node can still be read after its free, since its memory stays in the pool; the cleared
    // bit shows that the tick returned it.
    EXPECT_EQ(gone->index & LIST_NODE_IN_USE, 0);
    EXPECT_EQ(top->changeFlags, 0u);
    EXPECT_EQ(slave->changeFlags, 0u);

    top->changeFlags = VORQ_BUS_HOLD;
    vorqTick();
    EXPECT_TRUE(top->flags & VORQ_BUS_HELD);
    EXPECT_TRUE(slave->flags & VORQ_BUS_HELD) << "the slave takes its master's changes";
    top->changeFlags = VORQ_BUS_START;
    vorqTick();
    EXPECT_FALSE(top->flags & VORQ_BUS_HELD);

    // A bus filed under the wrong master is reported and still updated.
    slave->master = &g_busDefault;
    // The slave still sits in top's list while its master pointer names the default bus. Both
    // stand at 1.0 after this tick, so its volume rises from 0.25 to 0.5 whichever is used.
    top->changeFlags = VORQ_BUS_CHANGE_VOL;
    top->vol = 1.0f;
    testing::internal::CaptureStderr();
    vorqTick();
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("vorqUpdateBus ERROR: master (", 0), 0u);
    EXPECT_FLOAT_EQ(slave->effVol, 0.5f);

    for (ListNode* n = slave->sounds; n;) {
        // The link is read first because freeing a node also takes it out of its list.
        ListNode* next = n->next;
        ListNodeFree(&g_soundListPool, n);
        n = next;
    }
    // The slave goes before top: its list's head is a field of top's bus, and the free updates
    // that head. Freeing top then empties the system's bus list before the fixture shuts the
    // system down.
    ListNodeFree(&g_busListPool, slave_node);
    ListNodeFree(&g_busListPool, top_node);
}

} // namespace
