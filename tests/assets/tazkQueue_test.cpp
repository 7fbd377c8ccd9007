/*
 * Drives the command queue with asynchronous reads and seeks on a disc file, then with bare
 * records from the pool. Completion callbacks append their ids to the shared vector order, so the
 * sequence in which commands finish can be compared with their priorities. Where commands are
 * really run, the tests tick the library until they are done and return them with tazkFreeQ before
 * the file is closed.
 */
#include "assets/tazkQueue.h"

#include "FileLibraryFixture.h"

#include <vector>

namespace {

std::vector<int> order;
void record(u32, std::uintptr_t id) {
    order.push_back(static_cast<int>(id));
}

using TazkQueue = FileLibrary;

TEST_F(TazkQueue, LargerPriorityFirstAndFirstComeFirstServedAmongEquals) {
    disc.file("f.bin", 4096);
    tazkFile* f = tazkOpen("f.bin", "rb");
    ASSERT_NE(f, nullptr);
    // The vector outlives a single test, so ids left by an earlier run must go first.
    order.clear();
    alignas(32) static unsigned char buf[64];
    // The head is a read in the drive; nothing overtakes it.
    tazkFileCommand* head = tazkReadAsync(buf, 64, 1, f, 10, record, 0);
    ASSERT_EQ(head->state, TAZK_STATE_IN_PROGRESS);
    struct {
        int id;
        s32 priority;
    } queued[] = {{1, 10}, {2, 20}, {3, 10}, {4, 5}, {5, 20}, {6, 30}, {7, 5}};
    std::vector<tazkFileCommand*> commands;
    for (auto q : queued)
        commands.push_back(
            tazkSeekAsync(f, 0, 0, q.priority, record, static_cast<std::uintptr_t>(q.id)));
    // The read in progress still counts: 1 head and 7 waiting seeks.
    EXPECT_EQ(tazkQueueGetCurrent()->count, 8);
    for (tazkFileCommand* c : commands)
        ASSERT_TRUE(tick_until_done(c));
    // Id 6 has priority 30; 2 and 5 share 20 and keep their issue order; 1 and 3 follow at 10,
    // then 4 and 7 at 5.
    EXPECT_EQ(order, (std::vector<int>{0, 6, 2, 5, 1, 3, 4, 7}));
    EXPECT_EQ(tazkQueueGetCurrent()->count, 0);
    EXPECT_EQ(tazkQueueGetCurrent()->head, nullptr);
    tazkFreeQ(head);
    for (tazkFileCommand* c : commands)
        tazkFreeQ(c);
    tazkClose(f);
}

TEST_F(TazkQueue, ASynchronousCallWaitsForEqualAndHigherPrioritiesAhead) {
    disc.file("f.bin", 4096);
    tazkFile* f = tazkOpen("f.bin", "rb");
    alignas(32) static unsigned char buf[64];
    tazkFileCommand* head = tazkReadAsync(buf, 64, 1, f, 10, nullptr, 0);
    tazkFileCommand* equal = tazkSeekAsync(f, 0, 0, 10, nullptr, 0);
    tazkFileCommand* higher = tazkSeekAsync(f, 0, 0, 20, nullptr, 0);
    tazkFileCommand* lower = tazkSeekAsync(f, 0, 0, 9, nullptr, 0);
    // The seeks run after the 64-byte read and put the position back, hence 0.
    EXPECT_EQ(tazkTell(f), 0);
    EXPECT_TRUE(tazkCheckQ(head) && tazkCheckQ(equal) && tazkCheckQ(higher));
    EXPECT_FALSE(tazkCheckQ(lower));
    for (tazkFileCommand* c : {head, equal, higher, lower})
        tazkFreeQ(c);
    EXPECT_TRUE(tick_until_done(lower)) << "given up, it still runs and returns to the pool";
    tazkClose(f);
}

TEST_F(TazkQueue, RemoveUnlinksOnlyCommandsInTheQueue) {
    tazkFileCommand* a = tazkFileCommandAlloc();
    tazkFileCommand* b = tazkFileCommandAlloc();
    tazkFileCommand* stray = tazkFileCommandAlloc();
    tazkQueueAdd(a, 10);
    tazkQueueAdd(b, 10);
    EXPECT_EQ(tazkQueueRemove(stray), 0);
    EXPECT_EQ(tazkQueueGetCurrent()->count, 2);
    EXPECT_EQ(tazkQueueRemove(b), 1);
    // The first removal already unlinked b, so a second one finds nothing and leaves the count
    // alone.
    EXPECT_EQ(tazkQueueRemove(b), 0);
    EXPECT_EQ(tazkQueueGetCurrent()->tail, a);
    EXPECT_EQ(tazkQueueRemoveFirst(), a);
    EXPECT_EQ(tazkQueueGetCurrent()->count, 0);
    EXPECT_EQ(tazkQueueAdd(a, 10), 0);
    // Without a current queue an add has nowhere to link the record and reports -1.
    tazkQueueSetCurrent(nullptr);
    EXPECT_EQ(tazkQueueAdd(b, 10), -1);
}

} // namespace
