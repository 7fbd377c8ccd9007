/*
 * Presents parts of a disc file as files of their own. An archive is registered with its
 * directory; tazkZOpen looks a name up there and builds a member record that copies the archive's
 * file record with narrower bounds. The member keeps its own position counted from 0, and the read
 * routines turn it into an archive position just before they pass the request to the supplied call
 * table. That table must be set before reading; seeking and telling need no disc access.
 */
#include "assets/tazkZip.h"

#include "assets/tazkPlatform.h"
#include "assets/tazkPools.h"
#include "assets/tazkQueue.h"
#include "kernel/jqMemHeap.h"
#include "kernel/qx_mem.h"

#include <strings.h>

#include <cstring>

namespace {

quibSysCallTable own_calls{};
bool own_calls_set = false;
// Registered archives in the order of registration.
tazkZipArchive* registered[TAZK_ZIP_ARCHIVE_POOL_SIZE] = {};
u32 num_registered = 0;

bool ends_with(const char* s, std::size_t n, const char* tail) {
    const std::size_t t = std::strlen(tail);
    return n >= t && strcasecmp(s + n - t, tail) == 0;
}

tazkZipArchive* archive_named(const char* name) {
    for (u32 i = 0; i < num_registered; ++i)
        if (strcasecmp(registered[i]->name, name) == 0) return registered[i];
    return nullptr;
}

// The member's position, computed as a disc seek within 0..size would; false when outside.
bool member_position(const tazkZipMember* m, s32 offset, s32 origin, u32* out) {
    s64 position = m->position;
    switch (origin) {
    case 0:
        position = offset;
        break;
    case 1:
        position += offset;
        break;
    case 2:
        position = static_cast<s64>(m->size) - offset;
        break;
    default:
        break;
    }
    if (position < 0 || position > static_cast<s64>(m->size)) return false;
    *out = static_cast<u32>(position);
    return true;
}

// Only the member's own position moves; the position in the archive is worked out when a read
// begins.
void set_member_position(tazkZipMember* m, u32 position) {
    m->position = position;
    m->file.flags &= static_cast<u8>(~TAZK_FILE_EOF);
    if (position == m->size) m->file.flags |= TAZK_FILE_EOF;
}

} // namespace

tazkZipArchive* tazkZipRegisterArchive(const char* name, tazkFile* file,
                                       const tazkZipEntry* entries, u32 count) {
    if (!name || !file || std::strlen(name) >= TAZK_NAME_SIZE) return nullptr;
    tazkZipArchive* a = tazkZipArchiveAlloc();
    if (!a) return nullptr;
    std::strcpy(a->name, name);
    a->file = file;
    // The rows are kept by pointer, so the directory must outlive the registration.
    a->entries = entries;
    a->count = entries ? count : 0;
    // The table is as large as the archive pool, so a slot is left for the new record as long as
    // archive records are taken and freed only through register and unregister.
    registered[num_registered++] = a;
    return a;
}

void tazkZipUnregisterArchive(tazkZipArchive* archive) {
    for (u32 i = 0; i < num_registered; ++i) {
        if (registered[i] != archive) continue;
        // Closes the gap and keeps the order, which matters because tazkZOpen treats the first
        // archive specially. Removing index 1 of 4 moves 4 - 1 - 1 = 2 pointers.
        std::memmove(&registered[i], &registered[i + 1], (num_registered - i - 1) * sizeof archive);
        registered[--num_registered] = nullptr;
        tazkZipArchiveFree(archive);
        return;
    }
}

void tazkZipForgetArchives() {
    for (tazkZipArchive*& a : registered)
        a = nullptr;
    num_registered = 0;
}

void tazkZipSetCallTable(const quibSysCallTable* calls) {
    own_calls_set = calls != nullptr;
    own_calls = calls ? *calls : quibSysCallTable{};
}

s32 tazkZipArchiveEntrySearch(const tazkZipArchive* archive, const char* name) {
    if (!archive || !name) return -1;
    u32 lo = 0, hi = archive->count;
    // Halving stops at two rows, which are then compared one by one. With 5 rows and the name in
    // row 4, lo goes 0, 2, 3 while hi stays 5, leaving rows 3 and 4.
    while (hi - lo > 2) {
        const u32 mid = (lo + hi) / 2;
        if (strcasecmp(archive->entries[mid].name, name) <= 0)
            lo = mid;
        else
            hi = mid;
    }
    for (u32 i = lo; i < hi; ++i)
        if (strcasecmp(archive->entries[i].name, name) == 0) return static_cast<s32>(i);
    // Reached when halving missed the name, as it can in a directory that is not sorted by this
    // comparison.
    for (u32 i = 0; i < archive->count; ++i)
        if (strcasecmp(archive->entries[i].name, name) == 0) return static_cast<s32>(i);
    return -1;
}

tazkFile* tazkZOpen(const char* name, const char* mode) {
    if (!name) return nullptr;
    char archive_part[TAZK_NAME_SIZE] = "";
    const char* member_part = name;
    if (const char* colon = std::strchr(name, ':')) {
        const std::size_t n = static_cast<std::size_t>(colon - name);
        if (n >= TAZK_NAME_SIZE) return nullptr;
        std::memcpy(archive_part, name, n);
        archive_part[n] = 0;
        member_part = colon + 1;
    }
    char member[TAZK_NAME_SIZE];
    if (!tazkNormaliseName(member_part, member) || !member[0]) return nullptr;

    // An archive name that is not registered, or an empty one before the colon, leaves archive
    // null and falls through to the general search.
    tazkZipArchive* archive = archive_part[0] ? archive_named(archive_part) : nullptr;
    s32 row = archive ? tazkZipArchiveEntrySearch(archive, member) : -1;
    if (!archive) {
        // Sound data lies in the first archive; other names are looked for from the second on.
        const std::size_t n = std::strlen(member);
        const bool sound = n <= 4 || ends_with(member, n, ".gsb") || ends_with(member, n, ".dsp") ||
                           ends_with(member, n, ".adp");
        for (u32 i = sound ? 0 : 1; i < num_registered && row < 0; ++i) {
            row = tazkZipArchiveEntrySearch(registered[i], member);
            if (row >= 0) archive = registered[i];
        }
    }
    if (!archive || row < 0) return nullptr;

    const tazkZipEntry& entry = archive->entries[row];
    // Added in 64 bits so that a large offset plus size cannot wrap round and pass the test.
    if (static_cast<u64>(entry.offset) + entry.size > archive->file->length) return nullptr;
    tazkZipMember* m = tazkZipMemberAlloc();
    if (!m) return nullptr;
    u8* bounce = static_cast<u8*>(quibAlignedHeapAlloc(VORQTAZK_HEAP, TAZK_BLOCK_SIZE));
    if (!bounce) {
        tazkZipMemberFree(m);
        return nullptr;
    }
    // The member shares the archive's disc file but keeps a bounce buffer of its own, so that
    // neither sees the other's buffered block.
    m->file = *archive->file;
    std::memcpy(m->file.name, member, TAZK_NAME_SIZE);
    // The structure copy above replaced the flags, so the in-use bit is stated again. Direct reads
    // are off unless mode contains u.
    m->file.flags = static_cast<u8>(
        (archive->file->flags & ~(TAZK_FILE_EOF | TAZK_FILE_DIRECT_OK)) | TAZK_FILE_IN_USE |
        TAZK_FILE_ARCHIVE_MEMBER | (mode && std::strchr(mode, 'u') ? TAZK_FILE_DIRECT_OK : 0));
    // Length and position are those of the archive file: offset 4096 and size 1000 give length
    // 5096, so the disc layer meets its end of file at the end of the member.
    m->file.length = entry.offset + entry.size;
    m->file.position = entry.offset;
    m->file.bufferedBlock = -1;
    m->file.bufferedBytes = 0;
    m->file.lastResult = 0;
    m->file.bounce = bounce;
    m->archive = archive;
    m->offset = entry.offset;
    m->size = entry.size;
    set_member_position(m, 0);
    if (entry.size == 0) m->file.flags |= TAZK_FILE_EOF;
    return &m->file;
}

s32 tazkZClose(tazkFile* file) {
    tazkZipMember* m = tazkZipMemberOf(file);
    if (!m) return 0;
    // Frees the record and its bounce buffer; the disc file belongs to the archive and stays open.
    tazkZipMemberFree(m);
    return 1;
}

s32 tazkZRead(void* dest, u32 itemSize, u32 itemCount, tazkFile* file) {
    tazkZipMember* m = tazkZipMemberOf(file);
    if (!m || !dest || itemSize == 0 || !own_calls_set || !own_calls.seek || !own_calls.read)
        return 0;
    // Only whole items are asked for: with size 1000, position 900 and items of 32 bytes, 100 / 32
    // = 3 items, or 96 bytes, are the most.
    const u32 fit = (m->size - m->position) / itemSize;
    const u32 items = itemCount < fit ? itemCount : fit;
    if (items == 0) return 0;
    if (own_calls.seek(&m->file, static_cast<s32>(m->offset + m->position), 0) != 0) return 0;
    // Asked for in items of 1 byte, so the result is taken as a byte count; the position moves by
    // it, while the caller gets whole items.
    const s32 got = own_calls.read(dest, 1, items * itemSize, &m->file);
    if (got <= 0) return 0;
    set_member_position(m, m->position + static_cast<u32>(got));
    return got / static_cast<s32>(itemSize);
}

s32 tazkZSeek(tazkFile* file, s32 offset, s32 origin) {
    tazkZipMember* m = tazkZipMemberOf(file);
    u32 position;
    if (!m || !member_position(m, offset, origin, &position)) return -1;
    set_member_position(m, position);
    return 0;
}

s32 tazkZTell(tazkFile* file) {
    tazkZipMember* m = tazkZipMemberOf(file);
    return m ? static_cast<s32>(m->position) : -1;
}

u32 tazkZSize(const char* name) {
    tazkFile* file = tazkZOpen(name, "rb");
    if (!file) return 0;
    const u32 size = reinterpret_cast<tazkZipMember*>(file)->size;
    tazkZClose(file);
    return size;
}

tazkFileCommand* tazkZReadAsync(void* dest, u32 itemSize, u32 itemCount, tazkFile* file,
                                s32 priority, tazkCallback callback, std::uintptr_t argument) {
    tazkZipMember* m = tazkZipMemberOf(file);
    if (!m || !own_calls_set || !own_calls.readAsync) return nullptr;
    m->file.position = m->offset + m->position;
    m->file.flags &= static_cast<u8>(~TAZK_FILE_EOF);
    if (m->file.position == m->file.length) m->file.flags |= TAZK_FILE_EOF;
    // The disc read stops at the member's end (the record's length) and sets the end flag when it
    // gets there; the member position stops there too.
    const u64 wanted = static_cast<u64>(itemSize) * itemCount;
    const u64 left = m->size - m->position;
    // The position moves when the request is made, not when it completes. At 900 of 1000, a
    // request for 320 bytes takes it to 1000.
    m->position += static_cast<u32>(wanted < left ? wanted : left);
    return own_calls.readAsync(dest, itemSize, itemCount, &m->file, priority, callback, argument);
}

// The seek itself happens at once; the command only carries the result through the queue, operand1
// being 0 or -1.
tazkFileCommand* tazkZSeekAsync(tazkFile* file, s32 offset, s32 origin, s32 priority,
                                tazkCallback callback, std::uintptr_t argument) {
    tazkZipMember* m = tazkZipMemberOf(file);
    if (!m || !tazkQueueGetCurrent()) return nullptr;
    tazkFileCommand* c = tazkFileCommandAlloc();
    if (!c) return nullptr;
    u32 position;
    const bool inside = member_position(m, offset, origin, &position);
    if (inside) set_member_position(m, position);
    c->kind = TAZK_CMD_SEEK;
    c->file = file;
    c->operand1 = inside ? 0 : -1;
    c->operand2 = origin;
    c->callback = callback;
    c->argument = argument;
    c->state = TAZK_STATE_FINISHED;
    tazkQueueAdd(c, priority);
    tazkQueue* q = tazkQueueGetCurrent();
    // A count of 1 means nothing was waiting ahead, so tazkTick is called at once.
    if (q && q->count == 1) tazkTick();
    return c;
}
