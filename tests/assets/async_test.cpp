/*
 * Drives the asynchronous disc reader frame by frame against files in a temporary disc folder and
 * checks what each request delivers and how it ends. A request queued with async_read is served by
 * repeated async_run calls, passing from opening through seeking and reading to done, when its
 * result is set and its callback called. Faults enter from below, as an injected read fault or as
 * a drive status, and come out as a result code or as a message to the error handler. The handler,
 * the callback and the read buffer are file-wide, so the fixture's SetUp resets what they hold
 * before each test.
 */
#include "assets/async.h"

#include "AsyncFixture.h"
#include "kernel/main.h"
#include "platform/os/OSSettings.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// One message given to the error handler. The text is held as a string, so a later check does not
// depend on how long the handler's pointer stays good.
struct Shown {
    s32 code;
    std::string text;
};
std::vector<Shown> shown;
// What show answers to the reader. With 0 the queue goes on by itself once the drive is well
// again; nonzero pauses it until async_paused_due_to_error is cleared.
s32 pause_value = 0;
s32 show(s32 code, const char* text) {
    shown.push_back({code, text});
    return pause_value;
}

// Callbacks in the order they arrived, which is how the ring test proves the order of service.
std::vector<std::pair<async_request*, s32>> completed;
void on_complete(async_request* r, s32 result) {
    completed.push_back({r, result});
}

// Destination of the reads, large enough for the longest one, 100000 bytes. Tests with several
// requests give each its own stretch of it, so one read cannot cover for another.
alignas(32) unsigned char big[131072];

struct Async : AsyncReads {
    // The base SetUp runs async_init, so the handler is installed after it. The globals outlive
    // the fixture object and would otherwise carry one test's messages into the next.
    void SetUp() override {
        AsyncReads::SetUp();
        shown.clear();
        completed.clear();
        pause_value = 0;
        std::memset(big, 0, sizeof big);
        async_set_error_handler(show);
    }
    // The cover test leaves the language setting at its last case, so English is put back for
    // whatever runs next.
    void TearDown() override {
        OSSettingsSetLanguage(OS_LANG_ENGLISH);
        AsyncReads::TearDown();
    }
};

TEST_F(Async, ALongReadGoesInChunksOf32K) {
    auto bytes = disc.file("artgc/big.ssf", 120000);
    async_handle* h = async_open("artgc/big.ssf", "rb");
    async_request* r = async_read(h, 4, big, 100000, on_complete);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(async_get_current_request(), r);
    auto states = run_until_done(r);
    // run_until_done records a state when it differs from the last one seen, so READING stands
    // once although four chunks are read.
    EXPECT_EQ(states, (std::vector<s32>{ASYNC_STATE_OPENING, ASYNC_STATE_SEEKING,
                                        ASYNC_STATE_READING, ASYNC_STATE_DONE}));
    EXPECT_EQ(r->result, ASYNC_OK);
    EXPECT_EQ(r->bytes_done, 100000);
    EXPECT_EQ(std::memcmp(big, bytes.data() + 4, 100000), 0);
    std::vector<u32> lengths;
    for (const dvd::ReadRecord& rec : dvd::disc_read_log())
        lengths.push_back(rec.length);
    // Three full chunks make 98304 bytes, and the fourth carries the remaining 1696 of the 100000.
    EXPECT_EQ(lengths, (std::vector<u32>{32768, 32768, 32768, 1696}));
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(completed[0].second, ASYNC_OK);
    EXPECT_EQ(async_get_current_request(), nullptr);
    async_free_request(r);
    async_close(h);
}

TEST_F(Async, AShortChunkEndsTheRequestWithItsCode) {
    disc.file("f.bin", 120000);
    async_handle* h = async_open("f.bin", "rb");
    // The second read delivers 1000 bytes, so the request stops at 32768 + 1000 = 33768 and the
    // last two chunks are not read.
    dvd::disc_fail_read(2, dvd::ReadFault::short_read, 1000);
    async_request* r = async_read(h, 0, big, 100000, nullptr);
    run_until_done(r);
    EXPECT_EQ(r->result, ASYNC_SHORT_READ);
    EXPECT_EQ(r->bytes_done, 32768 + 1000);
    EXPECT_TRUE(shown.empty());
    async_free_request(r);

    // The count starts again from this call: 1 means the next read, although two have been made
    // already.
    dvd::disc_fail_read(1, dvd::ReadFault::refuse);
    r = async_read(h, 0, big, 64, nullptr);
    run_until_done(r);
    EXPECT_EQ(r->result, ASYNC_SHORT_READ) << "a refused read delivers nothing";
    EXPECT_EQ(r->bytes_done, 0);
    async_free_request(r);

    // The file has 120000 bytes, so the offset is valid but 10 of the 64 bytes asked for are
    // there. Starting beyond the end is a seek failure instead, as the next test shows.
    r = async_read(h, 119990, big, 64, nullptr);
    run_until_done(r);
    EXPECT_EQ(r->result, ASYNC_SHORT_READ) << "past the end";
    async_free_request(r);
    async_close(h);
}

TEST_F(Async, OpenAndSeekFailures) {
    disc.file("f.bin", 100);
    // A missing file shows up in the request's result, not in async_open, so the tests read
    // through the handle to see the failure.
    async_handle* missing = async_open("none.bin", "rb");
    async_request* r = async_read(missing, 0, big, 10, nullptr);
    run_until_done(r);
    EXPECT_EQ(r->result, ASYNC_OPEN_FAILED);
    async_free_request(r);
    async_close(missing);

    async_handle* h = async_open("f.bin", "rb");
    // Offset 101 lies one past the end position of a 100-byte file.
    r = async_read(h, 101, big, 10, nullptr);
    run_until_done(r);
    EXPECT_EQ(r->result, ASYNC_SEEK_FAILED);
    EXPECT_TRUE(shown.empty()) << "the drive is fine: nothing is shown";
    async_free_request(r);
    async_close(h);

    // ASYNC_NAME_SIZE characters leave no room for the terminating null.
    std::string too_long(ASYNC_NAME_SIZE, 'a');
    h = async_open(too_long.c_str(), "rb");
    r = async_read(h, 0, big, 10, nullptr);
    run_until_done(r);
    EXPECT_EQ(r->result, ASYNC_OPEN_FAILED) << "a name that does not fit opens nothing";
    async_free_request(r);
    async_close(h);
}

// Sixteen unreleased open commands use up the file library's supply. The request then ends with a
// code of its own rather than waiting for a command to come free.
TEST_F(Async, NoFileCommandFree) {
    disc.file("f.bin", 100);
    std::vector<tazkFileCommand*> held;
    for (int i = 0; i < 16; ++i)
        held.push_back(tazkOpenAsync("none", "rb", nullptr, 0));
    async_handle* h = async_open("f.bin", "rb");
    testing::internal::CaptureStderr();
    async_request* r = async_read(h, 0, big, 10, nullptr);
    run_until_done(r);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(r->result, ASYNC_NO_COMMAND);
    for (tazkFileCommand* c : held)
        tazkFreeQ(c);
    async_free_request(r);
    async_close(h);
}

TEST_F(Async, CancelLetsTheChunkInFlightFinish) {
    disc.file("f.bin", 120000);
    async_handle* h = async_open("f.bin", "rb");
    async_request* r = async_read(h, 0, big, 100000, on_complete);
    // Stops in the state where the first chunk has been issued, so the cancel meets a read in
    // flight.
    while (r->state != ASYNC_STATE_READING)
        async_run();
    async_cancel(r);
    run_until_done(r);
    EXPECT_EQ(r->result, ASYNC_CANCELLED);
    // An uncancelled read of 100000 bytes would take four disc reads. The one already issued is
    // let finish, and the callback still comes, with ASYNC_CANCELLED.
    EXPECT_EQ(dvd::disc_reads_issued(), 1u);
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(completed[0].second, ASYNC_CANCELLED);
    async_free_request(r);
    async_close(h);
}

TEST_F(Async, TwoRequestsOnANewHandleOpenOnce) {
    auto bytes = disc.file("f.bin", 5000);
    async_handle* h = async_open("f.bin", "rb");
    async_request* first = async_read(h, 0, big, 100, nullptr);
    async_request* second = async_read(h, 1000, big + 4096, 100, nullptr);
    EXPECT_EQ(run_until_done(first).front(), ASYNC_STATE_OPENING);
    // The second request was queued while the file was still closed, yet it goes straight to
    // seeking, because the first one's open serves the whole handle.
    EXPECT_EQ(second->state, ASYNC_STATE_SEEKING) << "the file is open already";
    tazkFile* file = h->file;
    run_until_done(second);
    EXPECT_EQ(h->file, file);
    EXPECT_EQ(std::memcmp(big + 4096, bytes.data() + 1000, 100), 0);
    async_free_request(first);
    async_free_request(second);
    async_close(h);
}

// The handle under test, kept here because the callback has to look at its file and is given just
// the request and the result.
async_handle* closing_handle;
bool open_in_callback;
void note_open(async_request*, s32) {
    open_in_callback = closing_handle->file != nullptr;
}

// async_close is called with two requests waiting. The file must outlast the first, still be open
// inside the second's callback, and be closed and its handle released after that.
TEST_F(Async, CloseWaitsForTheLastQueuedRequestOfTheHandle) {
    disc.file("f.bin", 5000);
    closing_handle = async_open("f.bin", "rb");
    async_request* first = async_read(closing_handle, 0, big, 100, nullptr);
    async_request* second = async_read(closing_handle, 200, big, 100, note_open);
    async_close(closing_handle);
    run_until_done(first);
    EXPECT_NE(closing_handle->file, nullptr);
    // Cleared first, so the true seen below can only come from the second request's callback.
    open_in_callback = false;
    run_until_done(second);
    EXPECT_TRUE(open_in_callback);
    EXPECT_EQ(closing_handle->file, nullptr);
    async_handle* next = async_open("f.bin", "rb");
    EXPECT_EQ(next, closing_handle) << "the handle went back to the pool";
    async_free_request(first);
    async_free_request(second);
    async_close(next);
}

// A request for no bytes finishes inside async_read, callback included, with no frame run. The one
// being served must stay current and keep its progress: its 70000 bytes take three chunks, so
// there is work left when the empty request arrives.
TEST_F(Async, AZeroLengthRequestLeavesTheServedOneAlone) {
    auto bytes = disc.file("f.bin", 120000);
    async_handle* h = async_open("f.bin", "rb");
    async_request* served = async_read(h, 0, big, 70000, on_complete);
    while (served->state != ASYNC_STATE_READING)
        async_run();
    async_request* empty = async_read(h, 5, big + 100000, 0, on_complete);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->state, ASYNC_STATE_DONE);
    EXPECT_EQ(empty->result, ASYNC_OK);
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(completed[0].first, empty);
    EXPECT_EQ(async_get_current_request(), served);
    run_until_done(served);
    EXPECT_EQ(served->result, ASYNC_OK);
    EXPECT_EQ(std::memcmp(big, bytes.data(), 70000), 0);
    async_free_request(empty);
    async_free_request(served);
    async_close(h);
}

// The handler answers 0 here, so closing the cover is enough for the waiting request to go on and
// complete. Dutch expects the English text.
TEST_F(Async, CoverOpenShowsItsTextInEachLanguageAndTheQueueResumes) {
    struct Case {
        u8 language;
        const char* text;
    } cases[] = {
        {OS_LANG_ENGLISH, "The Disc Cover is open. If you want\nto continue the game, please close "
                          "the\nDisc Cover."},
        {OS_LANG_SPANISH,
         "La tapa est\xE1 abierta. Si quieres\ncontinuar jugando, cierra la\ntapa."},
        {OS_LANG_GERMAN,
         "Der Disc-Deckel ist geoeffnet. Wenn Sie mit\ndem Spiel fortfahren wollen, schliessen "
         "Sie\nden Disc-Deckel."},
        {OS_LANG_FRENCH,
         "Le couvercle est ouvert. Si vous souhaitez\ncontinuer la partie, veuillez fermer "
         "le\ncouvercle."},
        {OS_LANG_ITALIAN, "Il Coperchio disco \xE8 aperto. Se vuoi\ncontinuare il gioco, chiudi "
                          "il\nCoperchio disco."},
        {OS_LANG_DUTCH, "The Disc Cover is open. If you want\nto continue the game, please close "
                        "the\nDisc Cover."},
    };
    auto bytes = disc.file("f.bin", 5000);
    async_handle* h = async_open("f.bin", "rb");
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.language));
        OSSettingsSetLanguage(c.language);
        // Has to follow the change of setting, or the messages would stay in the language of the
        // case before.
        initialize_language_settings(); // the game reads the setting at start-up
        shown.clear();
        // Each case reads the same 200 bytes, so without this the bytes of an earlier case could
        // pass the comparison.
        std::memset(big, 0, 200);
        dvd_test_set_drive_status(5);
        async_request* r = async_read(h, 0, big, 200, nullptr);
        for (int frame = 0; frame < 3; ++frame)
            async_run();
        ASSERT_FALSE(shown.empty());
        // The handler may be called in more than one of the three frames, so every message is
        // checked rather than a fixed number of them.
        for (const Shown& s : shown) {
            EXPECT_EQ(s.code, 6);
            EXPECT_EQ(s.text, c.text);
        }
        EXPECT_NE(r->state, ASYNC_STATE_DONE);
        dvd_test_set_drive_status(0);
        shown.clear();
        run_until_done(r);
        EXPECT_EQ(r->result, ASYNC_OK);
        EXPECT_EQ(std::memcmp(big, bytes.data(), 200), 0);
        EXPECT_TRUE(shown.empty());
        async_free_request(r);
    }
    async_close(h);
}

TEST_F(Async, EachDriveErrorHasItsCodeAndText) {
    struct Case {
        s32 status;
        s32 code;
        const char* starts;
    } cases[] = {
        {-1, 2, "An error has occurred. Turn the power off\nand refer"},
        {4, 4, "Please insert the Draventh\nVellmire Game Disc."},
        {5, 6, "The Disc Cover is open."},
        {6, 5, "This is not the Draventh Vellmire\n"},
        {11, 3, "The Game Disc could not be read."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        shown.clear();
        dvd_test_set_drive_status(c.status);
        // No request is queued: one async_run looks at the drive and reports its status even when
        // there is nothing to read.
        async_run();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown[0].code, c.code);
        // rfind with position 0 can match at the start alone, so this compares the beginning of
        // the text.
        EXPECT_EQ(shown[0].text.rfind(c.starts, 0), 0u) << shown[0].text;
    }
    shown.clear();
    dvd_test_set_drive_status(7);
    async_run();
    EXPECT_TRUE(shown.empty()) << "7 is not an error";
    EXPECT_EQ(handle_potential_error(), 0);
}

TEST_F(Async, ANonzeroHandlerResultPausesTheQueue) {
    disc.file("f.bin", 5000);
    async_handle* h = async_open("f.bin", "rb");
    dvd_test_set_drive_status(4);
    pause_value = 1;
    async_request* r = async_read(h, 0, big, 100, nullptr);
    async_run();
    EXPECT_EQ(async_paused_due_to_error, 1);
    // With the drive well again but the flag still set, five frames must bring neither a new
    // message nor progress. Clearing the flag by hand is what restarts the request.
    dvd_test_set_drive_status(0);
    const size_t seen = shown.size();
    for (int frame = 0; frame < 5; ++frame)
        async_run();
    EXPECT_EQ(shown.size(), seen);
    EXPECT_NE(r->state, ASYNC_STATE_DONE);
    async_paused_due_to_error = 0;
    run_until_done(r);
    EXPECT_EQ(r->result, ASYNC_OK);
    async_free_request(r);
    async_close(h);
}

TEST_F(Async, AHostReadErrorIsTheFatalDiscError) {
    disc.file("f.bin", 5000);
    async_handle* h = async_open("f.bin", "rb");
    // A failing read differs from a refused one. Refusal ends the request as a short read, while
    // this turns the drive status to -1, shows code 2 and leaves the request unfinished.
    dvd::disc_fail_read(1, dvd::ReadFault::fail);
    async_request* r = async_read(h, 0, big, 100, nullptr);
    for (int frame = 0; frame < 5; ++frame)
        async_run();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().code, 2);
    EXPECT_EQ(tazkGetDiscErrorStatus(), -1);
    EXPECT_NE(r->state, ASYNC_STATE_DONE);
    async_close(h);
}

TEST_F(Async, SizeBlockingKeepsThePosition) {
    disc.file("f.bin", 4321);
    async_handle* h = async_open("f.bin", "rb");
    EXPECT_EQ(async_get_size_blocking(h), 4321);
    EXPECT_EQ(h->file, nullptr) << "opened for the size only";
    async_request* r = async_read(h, 0, big, 10, nullptr);
    async_wait_for_completion(r);
    async_free_request(r);
    ASSERT_NE(h->file, nullptr);
    // With the field cleared, the size below cannot come from a value remembered there and has to
    // be found from the open file. The position must still be 10 afterwards, where the ten-byte
    // read left it.
    h->size = 0;
    EXPECT_EQ(async_get_size_blocking(h), 4321);
    EXPECT_EQ(tazkTell(h->file), 10);
    async_close(h);
    async_handle* none = async_open("none", "rb");
    EXPECT_EQ(async_get_size_blocking(none), -1);
    async_close(none);
}

TEST_F(Async, PoolsOfForty) {
    std::vector<async_handle*> handles;
    // No f.bin exists on this disc; opening a handle takes a pool entry without touching the file.
    for (int i = 0; i < 40; ++i)
        handles.push_back(async_open("f.bin", "rb"));
    for (async_handle* h : handles)
        ASSERT_NE(h, nullptr);
    EXPECT_EQ(async_open("f.bin", "rb"), nullptr);
    std::vector<async_request*> requests;
    // Requests of no length are finished at once but hold their pool entries until freed, which is
    // why the forty-first is refused.
    for (int i = 0; i < 40; ++i)
        requests.push_back(async_read(handles[0], 0, big, 0, nullptr));
    EXPECT_EQ(async_read(handles[0], 0, big, 0, nullptr), nullptr);
    async_request not_done{};
    async_free_request(&not_done); // not the pool's: left alone
    for (async_request* r : requests)
        async_free_request(r);
    for (async_handle* h : handles)
        async_close(h);
    EXPECT_NE(async_read(handles[0], 0, big, 0, nullptr), nullptr);
}

// Forty real reads fill the ring; the forty-first is refused; they are served in order, each
// with its own bytes, and the ring takes new requests again as they finish (it wraps).
TEST_F(Async, ARingOfFortyRealRequests) {
    auto bytes = disc.file("f.bin", 8192);
    std::vector<async_handle*> handles;
    for (int i = 0; i < 4; ++i)
        handles.push_back(async_open("f.bin", "rb"));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::memset(big, 0, sizeof big);
        completed.clear();
        std::vector<async_request*> requests;
        for (u32 i = 0; i < ASYNC_POOL_SIZE; ++i) {
            async_request* r =
                async_read(handles[i % 4], i * 100 + round, big + i * 256, 100 + i, on_complete);
            ASSERT_NE(r, nullptr) << i;
            requests.push_back(r);
        }
        EXPECT_EQ(async_read(handles[0], 0, big + 40 * 256, 10, nullptr), nullptr)
            << "the ring is full";
        // Just the first request may have finished while the others were being queued.
        for (async_request* r : requests)
            EXPECT_FALSE(async_request_is_finished(r) && r != requests[0]);
        // Service is in queue order, so once the last request is done all forty are.
        async_wait_for_completion(requests.back());
        ASSERT_EQ(completed.size(), size_t(ASYNC_POOL_SIZE));
        for (u32 i = 0; i < ASYNC_POOL_SIZE; ++i) {
            EXPECT_EQ(completed[i].first, requests[i]) << "served in the order queued";
            EXPECT_EQ(requests[i]->result, ASYNC_OK) << i;
            EXPECT_EQ(requests[i]->bytes_done, s32(100 + i)) << i;
            EXPECT_EQ(std::memcmp(big + i * 256, bytes.data() + i * 100 + round, 100 + i), 0) << i;
            // Slots are 256 bytes apart and the longest request is 139 bytes, so the byte after
            // each one must still hold the zero from memset.
            EXPECT_EQ(big[i * 256 + 100 + i], 0) << "nothing past the request " << i;
        }
        for (async_request* r : requests)
            async_free_request(r);
    }
    for (async_handle* h : handles)
        async_close(h);
}

} // namespace
