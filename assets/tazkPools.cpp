/*
 * Serves file, command, queue and archive records from fixed arrays on one heap. One template does
 * the work: the top bit of a record's flag byte tells whether it is taken, and interrupts are off
 * while a record is picked or returned. A bounce buffer is released before its record's bit is
 * cleared, because a cleared record may be handed out again at once. tazkInitializePools must have
 * made a pool before its allocator can return anything.
 */
#include "assets/tazkPools.h"

#include "assets/tazkQueue.h"
#include "assets/tazkZip.h"
#include "kernel/gcutils.h"
#include "platform/dvd/DVD.h"
#include "kernel/jqMemHeap.h"
#include "kernel/qx_mem.h"
#include "platform/os/OSReport.h"

#include <cstring>

namespace {

template <class Record>
u8& flag_byte(Record& r) {
  return r.flags;
}
// A zip member has no flag byte of its own; the file record inside it carries the bit.
template <>
u8& flag_byte(tazkZipMember& r) {
  return r.file.flags;
}

template <class Record>
struct Pool {
  Record* records = nullptr;
  u32 count = 0;
  // Index of a record known to be free, or -1 when the next take has to search from the start.
  s32 nextFree = -1;

  bool exists() const { return records != nullptr; }

  bool create(u32 n) {
    records = static_cast<Record*>(quibAlignedHeapAlloc(VORQTAZK_HEAP, n * sizeof(Record)));
    if (!records) return false;
    // Zeroed memory means a clear 0x80 bit, so every record starts out free.
    std::memset(static_cast<void*>(records), 0, n * sizeof(Record));
    count = n;
    nextFree = -1;
    return true;
  }

  void destroy() {
    if (records) quibHeapFree(records);
    records = nullptr;
    count = 0;
    nextFree = -1;
  }

  Record* take() {
    if (!records) return nullptr;
    disableIRQ();
    s32 taken = nextFree;
    if (taken < 0) {
      for (u32 i = 0; i < count; ++i)
        if (!(flag_byte(records[i]) & 0x80)) {
          taken = static_cast<s32>(i);
          break;
        }
    }
    if (taken < 0) {
      enableIRQ();
      return nullptr;
    }
    nextFree = -1;
    // Looks for the next free record in a circle from the one just taken. With 4 records, 2 taken
    // now and 3 in use, j runs 3, 0 and the hint becomes 0 if that one is free. The hint stays
    // valid because records become busy only through take.
    for (u32 k = 1; k < count; ++k) {
      u32 j = (static_cast<u32>(taken) + k) % count;
      if (!(flag_byte(records[j]) & 0x80)) {
        nextFree = static_cast<s32>(j);
        break;
      }
    }
    Record* r = &records[taken];
    std::memset(static_cast<void*>(r), 0, sizeof(Record));
    flag_byte(*r) = 0x80;
    enableIRQ();
    return r;
  }

  // -1 unless p is the start of one of the pool's records.
  s32 index_of(const void* p) const {
    if (!records) return -1;
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    const auto base = reinterpret_cast<std::uintptr_t>(records);
    // With 100-byte records, base + 200 is index 2, while base + 250 lies inside a record and is
    // refused.
    if (at < base || at >= base + count * sizeof(Record) || (at - base) % sizeof(Record)) return -1;
    return static_cast<s32>((at - base) / sizeof(Record));
  }

  void give_back(Record* r) {
    disableIRQ();
    flag_byte(*r) &= static_cast<u8>(~0x80);
    enableIRQ();
  }
};

Pool<tazkFile> file_pool;
DVDFileInfo* file_infos = nullptr;  // entry i belongs to file record i
Pool<tazkFileCommand> command_pool;
Pool<tazkQueue> queue_pool;
Pool<tazkZipArchive> archive_pool;
Pool<tazkZipMember> member_pool;
u32 free_when_done_marked = 0;  // commands marked since the last sweep

}  // namespace

// flags describes the whole wanted set: a call that leaves out a bit tears that pool down. One
// failure makes the result 0, yet the remaining pools are still handled.
s32 tazkInitializePools(u32 flags) {
  s32 ok = 1;
  if (flags & TAZK_POOL_FILES) {
    if (!file_pool.exists()) {
      if (file_pool.create(TAZK_FILE_POOL_SIZE)) {
        file_infos = static_cast<DVDFileInfo*>(
            quibAlignedHeapAlloc(VORQTAZK_HEAP, TAZK_FILE_POOL_SIZE * sizeof(DVDFileInfo)));
        if (file_infos) {
          std::memset(static_cast<void*>(file_infos), 0, TAZK_FILE_POOL_SIZE * sizeof(DVDFileInfo));
        } else {
          // File records cannot be used without the info array, and dropping the pool lets a later
          // call try both again.
          file_pool.destroy();
          ok = 0;
        }
      } else {
        ok = 0;
      }
    }
  } else if (file_pool.exists()) {
    // The buffers are reachable only through the records, so they go before the array does.
    for (u32 i = 0; i < file_pool.count; ++i)
      if ((file_pool.records[i].flags & TAZK_FILE_IN_USE) && file_pool.records[i].bounce)
        quibHeapFree(file_pool.records[i].bounce);
    file_pool.destroy();
    quibHeapFree(file_infos);
    file_infos = nullptr;
  }
  if (flags & TAZK_POOL_COMMANDS) {
    if (!command_pool.exists() && !command_pool.create(TAZK_COMMAND_POOL_SIZE)) ok = 0;
  } else {
    command_pool.destroy();
  }
  if (flags & TAZK_POOL_QUEUES) {
    if (!queue_pool.exists() && !queue_pool.create(1)) ok = 0;
  } else {
    // The current queue goes with its pool, so that a later start makes a new one.
    if (queue_pool.index_of(tazkQueueGetCurrent()) >= 0) tazkQueueSetCurrent(nullptr);
    queue_pool.destroy();
  }
  if (flags & TAZK_POOL_ARCHIVES) {
    if (!tazkZipPoolsExist() && !tazkZipPoolsCreate()) ok = 0;
  } else {
    tazkZipPoolsDestroy();
  }
  return ok;
}

tazkFile* tazkFileAlloc() {
  tazkFile* file = file_pool.take();
  if (!file) return nullptr;
  s32 i = file_pool.index_of(file);
  file->info = &file_infos[i];
  std::memset(static_cast<void*>(file->info), 0, sizeof(DVDFileInfo));
  file->info->entrynum = -1;
  file->bufferedBlock = -1;
  file->bounce = static_cast<u8*>(quibAlignedHeapAlloc(VORQTAZK_HEAP, TAZK_BLOCK_SIZE));
  if (!file->bounce) {
    file_pool.give_back(file);
    return nullptr;
  }
  return file;
}

void tazkFileFree(tazkFile* file) {
  if (!file || file_pool.index_of(file) < 0) return;
  if (file->bounce) quibHeapFree(file->bounce);
  file->bounce = nullptr;
  file_pool.give_back(file);
}

tazkFileCommand* tazkFileCommandAlloc() {
  tazkFileCommand* command = command_pool.take();
  if (!command) OSReport("tazkFileCommandAlloc: Unable to allocate file command, pool empty.\n");
  return command;
}

void tazkFileCommandFree(tazkFileCommand* command) {
  if (!command || command_pool.index_of(command) < 0) return;
  command_pool.give_back(command);
}

tazkQueue* tazkQueueAlloc() { return queue_pool.take(); }

void tazkQueueFree(tazkQueue* queue) {
  if (!queue || queue_pool.index_of(queue) < 0) return;
  queue_pool.give_back(queue);
}

void tazkMarkFreeWhenDone(tazkFileCommand* command) {
  command->flags |= TAZK_CMD_FREE_WHEN_DONE;
  ++free_when_done_marked;
}

void tazkFreeDoneCommands() {
  if (!free_when_done_marked) return;
  // Counts afresh what is still pending: of three marked commands with two done, two are returned
  // and waiting ends at 1. A marked command freed by other means drops out too, its in-use bit
  // being clear.
  u32 waiting = 0;
  for (u32 i = 0; i < command_pool.count; ++i) {
    tazkFileCommand& c = command_pool.records[i];
    const u8 want = TAZK_CMD_IN_USE | TAZK_CMD_DONE | TAZK_CMD_FREE_WHEN_DONE;
    if ((c.flags & want) == want) command_pool.give_back(&c);
    else if ((c.flags & (TAZK_CMD_IN_USE | TAZK_CMD_FREE_WHEN_DONE)) ==
             (TAZK_CMD_IN_USE | TAZK_CMD_FREE_WHEN_DONE))
      ++waiting;
  }
  free_when_done_marked = waiting;
}

bool tazkZipPoolsExist() { return archive_pool.exists(); }

// Makes both pools or neither, which is why tazkZipPoolsExist can look at the archive pool alone.
bool tazkZipPoolsCreate() {
  if (!archive_pool.create(TAZK_ZIP_ARCHIVE_POOL_SIZE)) return false;
  if (!member_pool.create(TAZK_ZIP_MEMBER_POOL_SIZE)) {
    archive_pool.destroy();
    return false;
  }
  return true;
}

void tazkZipPoolsDestroy() {
  // The registration table points into archive_pool and has to be emptied before that memory goes.
  tazkZipForgetArchives();
  for (u32 i = 0; i < member_pool.count; ++i)
    if ((member_pool.records[i].file.flags & TAZK_FILE_IN_USE) && member_pool.records[i].file.bounce)
      quibHeapFree(member_pool.records[i].file.bounce);
  member_pool.destroy();
  archive_pool.destroy();
}

tazkZipArchive* tazkZipArchiveAlloc() { return archive_pool.take(); }

void tazkZipArchiveFree(tazkZipArchive* archive) {
  if (archive && archive_pool.index_of(archive) >= 0) archive_pool.give_back(archive);
}

tazkZipMember* tazkZipMemberAlloc() { return member_pool.take(); }

void tazkZipMemberFree(tazkZipMember* member) {
  if (!member || member_pool.index_of(member) < 0) return;
  if (member->file.bounce) quibHeapFree(member->file.bounce);
  member->file.bounce = nullptr;
  member_pool.give_back(member);
}

tazkZipMember* tazkZipMemberOf(tazkFile* file) {
  if (!file || member_pool.index_of(file) < 0) return nullptr;
  // Valid because file is the first field of tazkZipMember, so both share one address.
  tazkZipMember* m = reinterpret_cast<tazkZipMember*>(file);
  return (m->file.flags & TAZK_FILE_IN_USE) ? m : nullptr;
}
