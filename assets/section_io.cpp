/*
 * Serves read-only file access from a host folder through two fixed pools, files and requests, and
 * a ring that keeps requests in the order they were queued. A read with bytes to fetch waits in
 * the ring until complete_oldest takes it out, opens the stream if needed, reads, and runs the
 * callback. The synchronous read takes the same path and drives the ring itself, so older requests
 * finish first. A file's queued count keeps its slot alive after a close until the last read is
 * done. The pools and ring have no lock.
 */
#include "assets/section_io.h"

#include "platform/host/HostPaths.h"
#include "platform/os/OSSettings.h"
#include "platform/os/OSTime.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr u32 kFiles = 40;
constexpr u32 kRequests = 40;

} // namespace

// The stream stays null until the first read or size query needs it. Only the synchronous calls
// use position; asynchronous reads carry their own offset.
struct section_io_file {
    bool in_use;
    bool closing; // closed by its owner, still serving queued reads
    std::FILE* stream;
    bool open_failed;
    s32 size; // -1 until known
    s32 position;
    u32 queued;
    char name[120];
};

// Finishing takes a request out of the ring but not out of the pool: its results stay readable
// until section_io_free, and unfreed requests count against the 40.
struct section_io_request {
    bool in_use;
    bool finished;
    bool cancel;
    s32 result;
    s32 bytes_done;
    section_io_file* file;
    u32 offset;
    void* destination;
    u32 length;
    section_io_callback callback;
    section_io_file* owner;
    void* owner_word0;
    void* owner_word1;
};

namespace {

section_io_file files[kFiles];
section_io_request requests[kRequests];
section_io_request* ring[kRequests];
u32 ring_count = 0;
u32 ring_read = 0;
u32 next_file = 0;
std::string disc_root;
bool disc_root_set = false;

void release_file(section_io_file* f) {
    if (f->stream) std::fclose(f->stream);
    *f = section_io_file{};
}

// A failed open is remembered, so later reads through this slot fail without trying the disc again
// until the slot is released.
bool ensure_open(section_io_file* f) {
    if (f->stream) return true;
    if (f->open_failed) return false;
    const std::string path = std::string(section_io_disc_root()) + "/" + f->name;
    f->stream = std::fopen(path.c_str(), "rb");
    if (!f->stream) f->open_failed = true;
    return f->stream != nullptr;
}

// Leaves the stream at its end, which no read relies on, because complete_oldest seeks before it
// reads.
s32 file_size(section_io_file* f) {
    if (f->size >= 0) return f->size;
    if (!ensure_open(f)) return -1;
    if (std::fseek(f->stream, 0, SEEK_END) != 0) return -1;
    const long end = std::ftell(f->stream);
    if (end < 0 || end > 0x7FFFFFFF) return -1;
    f->size = static_cast<s32>(end);
    return f->size;
}

// Serves the oldest request: one whole read, then its completion.
void complete_oldest() {
    if (ring_count == 0) return;
    section_io_request* r = ring[ring_read];
    // The entry leaves the ring before the callback runs, so a callback can queue or wait for
    // other reads without this one being served twice.
    ring_read = (ring_read + 1) % kRequests;
    --ring_count;
    section_io_file* f = r->file;
    if (r->cancel) {
        r->result = SECTION_IO_CANCELLED;
    } else if (!ensure_open(f)) {
        r->result = SECTION_IO_OPEN_FAILED;
    } else if (std::fseek(f->stream, static_cast<long>(r->offset), SEEK_SET) != 0) {
        r->result = SECTION_IO_SEEK_FAILED;
    } else {
        const std::size_t got = std::fread(r->destination, 1, r->length, f->stream);
        r->bytes_done = static_cast<s32>(got);
        if (got == r->length) r->result = SECTION_IO_OK;
        else if (std::ferror(f->stream)) r->result = SECTION_IO_READ_FAILED, r->bytes_done = -1;
        else r->result = SECTION_IO_SHORT_READ;
        // The error mark of a stream stays set until cleared; left alone, it would turn a later
        // short read into SECTION_IO_READ_FAILED.
        std::clearerr(f->stream);
    }
    // Set before the callback, so that the callback may free the request; afterwards only f is
    // used. The queued count drops last, so a callback that closes the file only marks it closing,
    // and the release happens below.
    r->finished = true;
    if (r->callback) r->callback(r, r->result);
    --f->queued;
    if (f->closing && f->queued == 0) release_file(f);
}

} // namespace

// Null makes the next query fetch the default folder again. Streams already open stay on the files
// they were opened from.
void section_io_set_disc_root(const char* path) {
    disc_root = path ? path : "";
    disc_root_set = path != nullptr;
}

const char* section_io_disc_root() {
    if (!disc_root_set) {
        disc_root = host::default_disc_dir();
        disc_root_set = true;
    }
    return disc_root.c_str();
}

section_io_file* section_io_open(const char* name, const char* mode) {
    if (!name || !mode || std::strpbrk(mode, "wWaA+")) return nullptr;
    if (std::strlen(name) >= sizeof(section_io_file::name)) return nullptr;
    for (u32 i = 0; i < kFiles; ++i) {
        // The search starts after the slot taken last, so a closed slot is not reused at once:
        // open slot 0, close it, and the next open takes slot 1.
        section_io_file* f = &files[(next_file + i) % kFiles];
        if (f->in_use) continue;
        next_file = (next_file + i + 1) % kFiles;
        *f = section_io_file{};
        f->in_use = true;
        f->size = -1;
        std::strcpy(f->name, name);
        return f;
    }
    return nullptr;
}

s32 section_io_seek(section_io_file* file, s32 offset, s32 origin) {
    if (!file) return -1;
    s64 base;
    switch (origin) {
    case 0: base = 0; break;
    case 1: base = file->position; break;
    case 2: {
        const s32 size = file_size(file);
        if (size < 0) return -1;
        base = size;
        break;
    }
    default: return -1;
    }
    // Summed in 64 bits, so a position near 0x7FFFFFFF plus an offset is refused instead of
    // overflowing. A position past the end is accepted; a read there falls short.
    const s64 pos = base + offset;
    if (pos < 0 || pos > 0x7FFFFFFF) return -1;
    file->position = static_cast<s32>(pos);
    return file->position;
}

s32 section_io_tell(section_io_file* file) {
    return file ? file->position : -1;
}

s32 section_io_read(section_io_file* file, void* destination, u32 n) {
    section_io_request* r = section_io_read_async(file, static_cast<u32>(file ? file->position : 0),
                                                  destination, n, nullptr);
    if (!r) return -1;
    section_io_wait(r);
    // A short read still moves the position: asking for 100 bytes with 60 left advances it by 60
    // and returns -1.
    if (r->bytes_done > 0) file->position += r->bytes_done;
    const s32 result = r->result == SECTION_IO_OK ? r->bytes_done : -1;
    section_io_free(r);
    return result;
}

void section_io_close(section_io_file* file) {
    if (!file || !file->in_use) return;
    if (file->queued) file->closing = true;
    else release_file(file);
}

section_io_request* section_io_read_async(section_io_file* file, u32 offset, void* destination,
                                          u32 n, section_io_callback callback) {
    if (!file || !file->in_use || file->closing || (!destination && n)) return nullptr;
    if (ring_count == kRequests) return nullptr;
    for (section_io_request& r : requests) {
        if (r.in_use) continue;
        r = section_io_request{};
        r.in_use = true;
        r.file = file;
        r.offset = offset;
        r.destination = destination;
        r.length = n;
        r.callback = callback;
        ++file->queued;
        // The disc is not touched, so even a missing file gives SECTION_IO_OK, and the callback
        // runs before the caller has the returned pointer.
        if (n == 0) {
            // Completed at once, without entering the queue.
            r.finished = true;
            r.result = SECTION_IO_OK;
            --file->queued;
            if (callback) callback(&r, SECTION_IO_OK);
            return &r;
        }
        // The free place follows the waiting entries and wraps: with ring_read 38 and ring_count 5
        // it is 43 % 40 = 3.
        ring[(ring_read + ring_count) % kRequests] = &r;
        ++ring_count;
        return &r;
    }
    return nullptr;
}

bool section_io_is_finished(const section_io_request* r) { return r && r->finished; }
s32 section_io_result(const section_io_request* r) { return r ? r->result : SECTION_IO_NO_COMMAND; }
s32 section_io_bytes_done(const section_io_request* r) { return r ? r->bytes_done : -1; }
u32 section_io_length(const section_io_request* r) { return r ? r->length : 0; }
void* section_io_destination(const section_io_request* r) { return r ? r->destination : nullptr; }

// Only marks the request. It keeps its place in the ring, so its callback still runs and the
// file's queued count still comes down.
void section_io_cancel(section_io_request* r) {
    if (r && r->in_use && !r->finished) r->cancel = true;
}

void section_io_wait(section_io_request* r) {
    if (!r || !r->in_use) return;
    while (!r->finished && ring_count) complete_oldest();
}

// An unfinished request is refused because the ring still points to it; freeing it would let the
// slot be handed out twice.
void section_io_free(section_io_request* r) {
    if (!r || r < requests || r >= requests + kRequests || !r->in_use || !r->finished) return;
    *r = section_io_request{};
}

void section_io_run() { complete_oldest(); }
u32 section_io_pending() { return ring_count; }

void section_io_set_owner(section_io_request* r, section_io_file* file) {
    if (r) r->owner = file;
}
section_io_file* section_io_owner(const section_io_request* r) { return r ? r->owner : nullptr; }
void section_io_set_owner_words(section_io_request* r, void* word0, void* word1) {
    if (!r) return;
    r->owner_word0 = word0;
    r->owner_word1 = word1;
}
void* section_io_owner_word0(const section_io_request* r) { return r ? r->owner_word0 : nullptr; }
void* section_io_owner_word1(const section_io_request* r) { return r ? r->owner_word1 : nullptr; }

s32 section_io_get_language() {
    switch (OSGetLanguage()) {
    case OS_LANG_SPANISH: return 1;
    case OS_LANG_GERMAN: return 2;
    case OS_LANG_FRENCH: return 3;
    case OS_LANG_ITALIAN: return 4;
    default: return 0;
    }
}

// Keeps the low 32 bits, so the count wraps about every 49.7 days; an unsigned difference stays
// right across one wrap.
u32 section_io_msec_timer() {
    return static_cast<u32>(OSTicksToMilliseconds(OSGetTime()));
}

// Queued requests are dropped without their callbacks. Pointers to files and requests held by
// callers are stale afterwards.
void section_io_reset_for_test() {
    for (section_io_file& f : files)
        if (f.in_use) release_file(&f);
    for (section_io_request& r : requests) r = section_io_request{};
    ring_count = ring_read = next_file = 0;
    disc_root.clear();
    disc_root_set = false;
}
