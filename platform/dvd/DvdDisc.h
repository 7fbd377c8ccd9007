#pragma once
// The disc: a host folder (--disc DIR; the built-in disc by default).
//
// A disc path is resolved inside the folder only. A path whose ".." climbs above the root, or
// that leads (through a link) to anything outside the folder, is refused as a file the disc
// does not hold; so is anything that is not a regular file.
//
// Test seam: given reads (counted from the next one issued) can be refused by the drive, come
// back short, or fail, which leaves the drive in its fatal state as a host read error does.
#include "platform/os/OSTypes.h"

#include <string>
#include <vector>

namespace dvd {

// Empty: the built-in disc. Forgets every entry number handed out before.
void disc_set_root(const std::string& dir);
const std::string& disc_root();

s32 disc_lookup(const char* path);  // entry number, or -1
// Holds the entry's host file open while it has users (open files and queued reads).
bool disc_acquire(s32 entry);
void disc_release(s32 entry);
u32 disc_length(s32 entry);  // taken when the host file was opened
// Reads length bytes at offset into dst, zero past the file's end. -1 on a host read error.
s32 disc_read(s32 entry, void* dst, u32 length, u32 offset);

enum class ReadFault { none, refuse, short_read, fail };
struct ReadFaultSpec {
  ReadFault kind = ReadFault::none;
  u32 bytes = 0;  // short_read: the bytes that arrive
};
// The nth read issued from now (1 = the next) meets the fault.
void disc_fail_read(u32 nth, ReadFault kind, u32 bytes = 0);
void disc_clear_faults();
// The fault of the read being issued now; advances the count.
ReadFaultSpec disc_take_fault();

struct ReadRecord {
  u32 offset;
  u32 length;
};
// The reads the drive accepted since the last reset, in the order issued (the latest 2048 at
// least).
const std::vector<ReadRecord>& disc_read_log();
u32 disc_reads_issued();
void disc_log_read(u32 offset, u32 length);
void disc_reset_counters();

}  // namespace dvd
