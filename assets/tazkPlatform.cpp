/*
 * Turns file requests into reads on the console's disc through the DVD library. Each read takes
 * one of two routes: straight into the caller's memory when alignment and size permit, or block by
 * block through the record's bounce buffer. On the second route the start routine and the
 * completion callback both enter tazkGcnDvdReadContinue, which copies what is buffered and asks
 * for the next block. The callback finds its request through the in-flight command, so that must
 * be set while a read is pending.
 */
#include "assets/tazkPlatform.h"

#include "kernel/gcutils.h"
#include "platform/dvd/DVD.h"
#include "assets/tazkPools.h"
#include "assets/tazkQueue.h"
#include "platform/os/OSCache.h"
#include "platform/os/OSTime.h"

#include <cstring>

namespace {

tazkReadStatistics stats;

bool is_space(char c) {
  return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ';
}

// Cuts name at its first '.' after any leading dots and appends ext.
void replace_extension(char* name, const char* ext) {
  // Leading dots are passed over so that a relative path such as ../a.rtd is cut at .rtd and not
  // at its start.
  char* p = name;
  while (*p == '.') ++p;
  char* dot = std::strchr(p, '.');
  if (dot) *dot = 0;
  std::strncat(name, ext, TAZK_NAME_SIZE - 1 - std::strlen(name));
}

// Moves the position (and the read's delivered count and cursor) on by n bytes.
void advance(tazkFile* f, u32 n) {
  f->delivered += n;
  f->destCursor += n;
  f->position += n;
  if (f->position >= f->length) {
    f->position = f->length;
    f->flags |= TAZK_FILE_EOF;
  }
}

// Ends a read served from the bounce buffer. The processor wrote these bytes, so they are flushed
// from the data cache to main memory for hardware that bypasses the cache.
void finish_read(tazkFile* f) {
  f->lastResult = static_cast<s32>(f->delivered);
  DCFlushRange(f->destStart, f->delivered);
  stats.totalTime += static_cast<u64>(OSGetTime()) - stats.startTime;
}

}  // namespace

namespace {

// Copies name without its leading and trailing white space; false when it does not fit.
bool Trim(const char* name, char* out) {
  const char* first = name;
  while (*first && is_space(*first)) ++first;
  const char* end = first + std::strlen(first);
  while (end > first && is_space(end[-1])) --end;
  const std::size_t n = static_cast<std::size_t>(end - first);
  if (n >= TAZK_NAME_SIZE) return false;
  std::memcpy(out, first, n);
  out[n] = 0;
  return true;
}

void InsertUnderscores(char* name) {
  for (char* p = name; *p; ++p)
    if (is_space(*p)) *p = '_';
}

void SpoofExtensions(char* name) {
  if (std::strstr(name, ".rtd")) replace_extension(name, ".gtd");
  if (std::strstr(name, ".pss")) replace_extension(name, ".avi");
}

}  // namespace

// The order of steps matters: trimming comes first, or outer blanks would turn into underscores,
// and lower-casing precedes the extension swap, whose search is case-sensitive. "  Big Map.RTD "
// becomes "big_map.gtd". A refused name leaves out empty.
BOOL tazkNormaliseName(const char* name, char* out) {
  out[0] = 0;
  if (!name || !Trim(name, out)) return FALSE;
  InsertUnderscores(out);
  for (char* p = out; *p; ++p)
    if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
  SpoofExtensions(out);
  return TRUE;
}

tazkFile* tazkGcnDvdOpen(const char* name, const char*) {
  tazkFile* f = tazkFileAlloc();
  if (!f) return nullptr;
  char normalised[TAZK_NAME_SIZE];
  if (!tazkNormaliseName(name, normalised) || !DVDOpen(normalised, f->info)) {
    tazkFileFree(f);
    return nullptr;
  }
  std::memcpy(f->name, normalised, TAZK_NAME_SIZE);
  f->flags = TAZK_FILE_IN_USE | TAZK_FILE_OPEN | TAZK_FILE_DIRECT_OK;
  f->position = 0;
  f->length = f->info->length;
  // No block has the number -1, so the first bounced read must go to the disc.
  f->bufferedBlock = -1;
  f->bufferedBytes = 0;
  f->lastResult = 0;
  return f;
}

void tazkGcnDvdClose(tazkFile* f) {
  const u8 want = TAZK_FILE_IN_USE | TAZK_FILE_OPEN;
  // Archive members share the DVDFileInfo of their archive, so closing one here would close the
  // disc file under the others.
  if (!f || (f->flags & want) != want || (f->flags & TAZK_FILE_ARCHIVE_MEMBER)) return;
  DVDClose(f->info);
  f->flags &= static_cast<u8>(~TAZK_FILE_OPEN);
  tazkFileFree(f);
}

s32 tazkGcnDvdSeek(tazkFile* f, s32 offset, s32 origin) {
  if (!f) return -1;
  s64 position = f->position;
  switch (origin) {
    case 0: position = offset; break;
    case 1: position += offset; break;
    // Origin 2 counts backwards from the end: length 1000 and offset 100 give position 900.
    case 2: position = static_cast<s64>(f->length) - offset; break;
    default: break;
  }
  // Refused positions leave the file as it was.
  if (position < 0 || position > static_cast<s64>(f->length)) return -1;
  f->flags &= static_cast<u8>(~TAZK_FILE_EOF);
  f->position = static_cast<u32>(position);
  if (f->position == f->length) f->flags |= TAZK_FILE_EOF;
  return 0;
}

BOOL tazkGcnDvdReadStart(void* dest, u32 itemSize, u32 itemCount, tazkFile* f) {
  f->requested = itemSize * itemCount;
  f->delivered = 0;
  f->destStart = f->destCursor = static_cast<u8*>(dest);
  if (f->flags & TAZK_FILE_EOF) {
    f->lastResult = 0;
    return FALSE;
  }
  ++stats.reads;
  stats.startTime = static_cast<u64>(OSGetTime());
  // The DVD library wants a 32-byte aligned buffer, a length in multiples of 32 and an offset in
  // multiples of 4.
  const bool aligned = (reinterpret_cast<std::uintptr_t>(dest) & 31u) == 0 &&
                       (f->requested & 31u) == 0 && (f->position & 3u) == 0;
  // The drive reads no further than the file's length raised to 32 bytes: a request for more
  // than remains asks for the rest only (as a multiple of 32). When even that would run past
  // the drive's limit, the bounce buffer serves the read.
  const u32 remaining = f->length - f->position;
  u32 direct_bytes = f->requested;
  if (direct_bytes > remaining) direct_bytes = (remaining + 31u) & ~31u;
  // With length 128, position 4 and 128 bytes requested, the 124 remaining round up to 128; 4 +
  // 128 = 132 passes the limit of 128, so this read is bounced.
  const bool fits =
      static_cast<u64>(f->position) + direct_bytes <= ((static_cast<u64>(f->length) + 31u) & ~31ull);
  if ((f->flags & TAZK_FILE_DIRECT_OK) && aligned && fits) {
    f->readFlags |= TAZK_READ_DIRECT;
    f->nextBlock = -1;
    f->blockOffset = -1;
    if (!DVDReadAsyncPrio(f->info, dest, static_cast<s32>(direct_bytes),
                          static_cast<s32>(f->position), tazkGcnDvdCallback, 2)) {
      f->lastResult = 0;
      return FALSE;
    }
    return TRUE;
  }
  f->readFlags &= static_cast<u8>(~TAZK_READ_DIRECT);
  f->nextBlock = static_cast<s32>(f->position / TAZK_BLOCK_SIZE);
  f->blockOffset = static_cast<s32>(f->position % TAZK_BLOCK_SIZE);
  return tazkGcnDvdReadContinue(f);
}

BOOL tazkGcnDvdReadContinue(tazkFile* f) {
  // Coming from the start routine, a match is a block left over from an earlier read; coming from
  // the callback, it is the block just delivered.
  if (f->bufferedBlock == f->nextBlock) {
    const u32 remaining = f->requested - f->delivered;
    const u32 offset = static_cast<u32>(f->blockOffset);
    const u32 available = f->bufferedBytes > offset ? f->bufferedBytes - offset : 0;
    if (remaining <= available) {
      DCInvalidateRange(f->bounce, TAZK_BLOCK_SIZE);
      std::memcpy(f->destCursor, f->bounce + offset, remaining);
      advance(f, remaining);
      finish_read(f);
      return FALSE;
    }
    std::memcpy(f->destCursor, f->bounce + offset, available);
    advance(f, available);
    ++f->nextBlock;
    f->blockOffset = 0;
    if (f->flags & TAZK_FILE_EOF) {
      finish_read(f);
      return FALSE;
    }
    if (f->bufferedBytes < TAZK_BLOCK_SIZE) {
      // The block came back short of the file's end: nothing after it can be reached now, and
      // the block is read again next time.
      f->bufferedBlock = -1;
      finish_read(f);
      return FALSE;
    }
  }
  const u32 start = static_cast<u32>(f->nextBlock) * TAZK_BLOCK_SIZE;
  if (start > f->length) {
    finish_read(f);
    return FALSE;
  }
  u32 bytes = f->length - start < TAZK_BLOCK_SIZE ? f->length - start : TAZK_BLOCK_SIZE;
  // Disc transfers need multiples of 32, so a final piece of 100 bytes is read as 128, and excess
  // keeps the 28 that the callback takes off again.
  if (bytes % 32u) {
    const u32 padded = (bytes + 31u) & ~31u;
    f->excess = static_cast<s16>(padded - bytes);
    bytes = padded;
  }
  if (!DVDReadAsyncPrio(f->info, f->bounce, static_cast<s32>(bytes), static_cast<s32>(start),
                        tazkGcnDvdCallback, 2)) {
    f->lastResult = 0;
    return FALSE;
  }
  return TRUE;
}

void tazkGcnDvdCallback(s32 result, DVDFileInfo* info) {
  tazkFileCommand* c = tazkInFlightCommand();
  if (!c || !c->file || c->file->info != info) return;
  tazkFile* f = c->file;
  const s32 status = DVDGetCommandBlockStatus(&info->cb);
  if (status == DVD_COMMAND_CANCELED) {
    // Cancelling ends the command here: it leaves the queue, is marked done and its callback
    // receives -1. The in-flight slot is already empty when that callback runs.
    tazkSetInFlightCommand(nullptr);
    tazkQueueRemove(c);
    c->state = TAZK_STATE_DONE;
    c->delivered = -1;
    f->lastResult = -1;
    c->flags |= TAZK_CMD_DONE;
    if (c->callback) c->callback(static_cast<u32>(-1), c->argument);
    return;
  }
  if (status != DVD_COMMAND_END) {
    // The listed states are passed on as disc errors and other states pass 0; either way this
    // branch leaves the command in flight.
    const bool error = status == -1 || status == 4 || status == 5 || status == 6 || status == 11;
    tazkSetDiscErrorStatus(error ? status : 0);
    return;
  }
  const u32 bytes = result > 0 ? static_cast<u32>(result) : 0;
  if (f->readFlags & TAZK_READ_DIRECT) {
    // Padding past the file's end is not part of the file.
    const u32 in_file = f->length - f->position;
    // A file of 100 bytes read from 0 arrives as 128, of which 100 count.
    const u32 n = bytes < in_file ? bytes : in_file;
    f->delivered = 0;
    advance(f, n);
    f->lastResult = static_cast<s32>(n);
    DCInvalidateRange(f->destStart, n);
  } else if (!(f->flags & TAZK_FILE_EOF) && f->delivered != f->requested) {
    f->bufferedBlock = f->nextBlock;
    f->bufferedBytes = bytes > static_cast<u32>(f->excess) ? bytes - static_cast<u32>(f->excess) : 0;
    f->excess = 0;
    // TRUE means another block is on its way, so the command must stay in flight until the next
    // callback.
    if (tazkGcnDvdReadContinue(f)) return;
  }
  tazkSetInFlightCommand(nullptr);
  tazkCompleteCommand(c);
}

void tazkPlatformStatisticsReset() { stats = {}; }

const tazkReadStatistics& tazkPlatformStatistics() { return stats; }
