/*
 * Turns file operations into commands, queues them by priority and lets tazkTick work on the head
 * of the queue. Kinds other than reads finish inside the tick that starts them; a read that
 * reaches the drive stays in progress until the disc's completion code ends it. The synchronous
 * calls tick until their command is done, copy the answer out and free it, while the asynchronous
 * ones hand the command to the caller to poll and free. tazkFileSystemInit has to run first, since
 * no command is made without a queue.
 */
#include "assets/tazkFile.h"

#include "kernel/gcutils.h"
#include "platform/dvd/DVD.h"
#include "assets/quibSysCalls.h"
#include "assets/tazkPlatform.h"
#include "assets/tazkPools.h"
#include "assets/tazkQueue.h"
#include "platform/os/OSReport.h"

#include <cstring>

namespace {

s32 disc_error_status = 0;
void (*tick_error_callback)() = nullptr;
bool logging = false;
// The read the drive is working on, shared with the disc's completion code; it is set while
// interrupts are off.
tazkFileCommand* in_flight = nullptr;

// These five statuses stop tazkTick from serving the queue; with any other status it goes on.
bool is_drive_error(s32 status) {
  return status == -1 || status == 4 || status == 5 || status == 6 || status == 11;
}

// Copies text of at most size-1 characters; one that does not fit is stored empty, so that it
// names no file rather than a different one.
void copy_text(char* out, const char* text, std::size_t size) {
  out[0] = 0;
  if (!text) return;
  std::size_t n = std::strlen(text);
  if (n < size) std::memcpy(out, text, n + 1);
}

// No command is made without a queue to serve it: a synchronous call would wait for it for ever.
tazkFileCommand* new_command(s32 kind) {
  if (!tazkQueueGetCurrent()) return nullptr;
  tazkFileCommand* c = tazkFileCommandAlloc();
  if (c) {
    c->kind = kind;
    c->state = TAZK_STATE_QUEUED;
  }
  return c;
}

// Queues the command; a command alone in the queue is started at once.
void submit(tazkFileCommand* c, s32 priority) {
  tazkQueueAdd(c, priority);
  tazkQueue* q = tazkQueueGetCurrent();
  // With other commands waiting, nothing is started here and the new one waits for later ticks.
  // Alone, an open or seek can be complete, callback included, before submit returns.
  if (q && q->count == 1) tazkTick();
}

// Commands ahead of this one are served too, so their callbacks can run inside a synchronous call.
// While the drive reports an error the ticks serve nothing, and the call keeps looping until the
// drive recovers.
void run_to_done(tazkFileCommand* c, s32 priority) {
  submit(c, priority);
  while (!(c->flags & TAZK_CMD_DONE)) tazkTick();
}

// Starts a queued command. A state of FINISHED tells tazkTick to complete it in the same tick;
// only a read accepted by the drive is left IN_PROGRESS.
void start_head(tazkFileCommand* c) {
  switch (c->kind) {
    case TAZK_CMD_EXISTS: {
      char normalised[TAZK_NAME_SIZE];
      c->operand1 = tazkNormaliseName(c->name, normalised) &&
                            DVDConvertPathToEntrynum(normalised) >= 0
                        ? 1
                        : 0;
      c->state = TAZK_STATE_FINISHED;
      break;
    }
    case TAZK_CMD_OPEN:
      c->file = tazkGcnDvdOpen(c->name, c->mode);
      c->state = TAZK_STATE_FINISHED;
      break;
    case TAZK_CMD_CLOSE:
      tazkGcnDvdClose(c->file);
      // Cleared so that tazkCompleteCommand does not look into the closed file for the callback's
      // result.
      c->file = nullptr;
      c->state = TAZK_STATE_FINISHED;
      break;
    case TAZK_CMD_READ:
      if (c->file && tazkGcnDvdReadStart(c->dest, c->itemSize, c->itemCount, c->file)) {
        in_flight = c;
        c->state = TAZK_STATE_IN_PROGRESS;
      } else {
        // No transfer is pending, so the command ends at once with the count the file holds.
        if (c->file) c->delivered = static_cast<s32>(c->file->delivered);
        c->state = TAZK_STATE_FINISHED;
      }
      break;
    case TAZK_CMD_SEEK:
      // The offset in operand1 is overwritten by the answer, which is where tazkSeekEx picks it
      // up.
      c->operand1 = tazkGcnDvdSeek(c->file, c->operand1, c->operand2 & 0xFFFF);
      c->state = TAZK_STATE_FINISHED;
      break;
    case TAZK_CMD_TELL:
      // Without a file the position is -1 and the length 0, so tazkTell gives -1 and tazkEof gives
      // 1.
      c->operand1 = c->file ? static_cast<s32>(c->file->position) : -1;
      c->operand2 = c->file ? static_cast<s32>(c->file->length) : 0;
      c->state = TAZK_STATE_FINISHED;
      break;
    case TAZK_CMD_EOF:
      c->operand1 = c->file && (c->file->flags & TAZK_FILE_EOF) ? 1 : 0;
      c->state = TAZK_STATE_FINISHED;
      break;
    default:
      c->state = TAZK_STATE_FINISHED;
      break;
  }
}

}  // namespace

s32 tazkFileSystemInit() {
  tazkInitializePools(TAZK_POOL_FILES | TAZK_POOL_COMMANDS | TAZK_POOL_QUEUES);
  // A second start (the sound library may be started again) keeps the one queue, and with it
  // the commands and open files already in use: its pool holds a single record.
  if (!tazkQueueGetCurrent()) {
    // The pools must be set up before this, because the queue record is taken from one of them.
    tazkQueueSetCurrent(tazkQueueNew());
    in_flight = nullptr;
  }
  quibSetSysCalls(1);
  tazkPlatformStatisticsReset();
  disc_error_status = 0;
  return 0;
}

// The command is unlinked and flagged done before its callback runs, so the callback may pass it
// to tazkFreeQ; nothing here touches it afterwards. Commands without a file report 0 as the
// result.
void tazkCompleteCommand(tazkFileCommand* c) {
  if (c->kind == TAZK_CMD_READ && c->file) c->delivered = static_cast<s32>(c->file->delivered);
  tazkQueueRemove(c);
  c->state = TAZK_STATE_DONE;
  c->flags |= TAZK_CMD_DONE;
  if (c->callback) c->callback(static_cast<u32>(c->file ? c->file->lastResult : 0), c->argument);
}

void tazkSetDiscErrorStatus(s32 status) { disc_error_status = status; }
tazkFileCommand* tazkInFlightCommand() { return in_flight; }
void tazkSetInFlightCommand(tazkFileCommand* command) { in_flight = command; }

// One tick delivers disc completions, completes finished commands at the head, then starts at most
// one queued command or refreshes the byte count of the running read. On a drive error it stops
// after the deliveries, and the queue keeps its order for a later tick.
s32 tazkTick() {
  dvd_deliver_completions();
  const s32 status = DVDGetDriveStatus();
  if (is_drive_error(status)) {
    disc_error_status = status;
    // Called again on every tick for as long as the error lasts.
    if (tick_error_callback) tick_error_callback();
    return 1;
  }
  disc_error_status = 0;
  tazkQueue* q = tazkQueueGetCurrent();
  if (!q) return 0;
  while (q->head && q->head->state == TAZK_STATE_FINISHED) tazkCompleteCommand(q->head);
  bool guarded = false;
  tazkFileCommand* head = q->head;
  if (head && head->state == TAZK_STATE_QUEUED) {
    // Interrupts stay off from here until the started command is recorded, so a read cannot
    // complete before in_flight and its state are set.
    disableIRQ();
    guarded = true;
    start_head(head);
    if (head->state == TAZK_STATE_FINISHED) tazkCompleteCommand(head);
  } else if (head && head->state == TAZK_STATE_IN_PROGRESS && head->kind == TAZK_CMD_READ &&
             head->file) {
    disableIRQ();
    head->delivered = static_cast<s32>(head->file->delivered);
    enableIRQ();
  }
  tazkFreeDoneCommands();
  if (guarded) enableIRQ();
  return 0;
}

// Gives -1 when no command could be made, which is nonzero too, so callers should compare with 1.
s32 tazkExist(const char* name) {
  tazkFileCommand* c = new_command(TAZK_CMD_EXISTS);
  if (!c) return -1;
  copy_text(c->name, name, TAZK_NAME_SIZE);
  run_to_done(c, TAZK_PRIORITY_GAME);
  s32 result = c->operand1;
  tazkFileCommandFree(c);
  return result;
}

tazkFile* tazkOpen(const char* name, const char* mode) {
  tazkFileCommand* c = new_command(TAZK_CMD_OPEN);
  if (!c) return nullptr;
  copy_text(c->name, name, TAZK_NAME_SIZE);
  copy_text(c->mode, mode, TAZK_MODE_SIZE);
  run_to_done(c, TAZK_PRIORITY_GAME);
  tazkFile* file = c->file;
  tazkFileCommandFree(c);
  return file;
}

s32 tazkClose(tazkFile* file) {
  tazkFileCommand* c = new_command(TAZK_CMD_CLOSE);
  if (!c) return 0;
  c->file = file;
  run_to_done(c, TAZK_PRIORITY_GAME);
  tazkFileCommandFree(c);
  return 1;
}

s32 tazkReadEx(void* dest, u32 itemSize, u32 itemCount, tazkFile* file, s32 priority) {
  tazkFileCommand* c = new_command(TAZK_CMD_READ);
  if (!c) return -1;
  c->dest = dest;
  c->itemSize = itemSize;
  c->itemCount = itemCount;
  c->file = file;
  run_to_done(c, priority);
  s32 bytes = c->delivered;
  tazkFileCommandFree(c);
  // Whole items only: 10 bytes with an item size of 4 count as 2. An item size of 0 gives 0
  // instead of a division by zero, and a negative count is passed on unchanged.
  if (bytes > 0) return itemSize ? static_cast<s32>(static_cast<u32>(bytes) / itemSize) : 0;
  return bytes;
}

s32 tazkSeekEx(tazkFile* file, s32 offset, s32 origin, s32 priority) {
  tazkFileCommand* c = new_command(TAZK_CMD_SEEK);
  if (!c) return -1;
  c->file = file;
  c->operand1 = offset;
  c->operand2 = origin;
  run_to_done(c, priority);
  s32 result = c->operand1;
  tazkFileCommandFree(c);
  return result;
}

s32 tazkSeek(tazkFile* file, s32 offset, s32 origin) {
  return tazkSeekEx(file, offset, origin, TAZK_PRIORITY_GAME);
}

// Position and length come from one command, so both belong to the same moment in the queue.
static bool tell(tazkFile* file, u32* position, u32* length) {
  tazkFileCommand* c = new_command(TAZK_CMD_TELL);
  if (!c) return false;
  c->file = file;
  run_to_done(c, TAZK_PRIORITY_GAME);
  *position = static_cast<u32>(c->operand1);
  *length = static_cast<u32>(c->operand2);
  tazkFileCommandFree(c);
  return true;
}

s32 tazkTell(tazkFile* file) {
  u32 position, length;
  if (!tell(file, &position, &length)) return -1;
  return static_cast<s32>(position);
}

s32 tazkEof(tazkFile* file) {
  u32 position, length;
  if (!tell(file, &position, &length)) return -1;
  // Compares the two values and not the file's end flag, so an empty file is at its end before any
  // read.
  return position >= length ? 1 : 0;
}

// The result 0 stands for an empty file as well as for one that could not be opened.
u32 tazkSize(const char* name) {
  tazkFile* file = tazkOpen(name, "rb");
  if (!file) return 0;
  u32 length = file->length;
  tazkClose(file);
  return length;
}

// Reads ahead up to n - 1 bytes, cuts after the first line feed, which is kept, and seeks back
// over the rest. With n = 16, 15 bytes read and the line feed at index 4, keep is 5 and the seek
// is 5 - 15 = -10 from the current position.
char* tazkGetS(char* buffer, s32 n, tazkFile* file) {
  if (!buffer || n <= 1) return nullptr;
  s32 got = tazkReadEx(buffer, 1, static_cast<u32>(n - 1), file, TAZK_PRIORITY_GAME);
  if (got <= 0) return nullptr;
  buffer[got] = 0;
  if (char* lf = static_cast<char*>(std::memchr(buffer, '\n', static_cast<std::size_t>(got)))) {
    s32 keep = static_cast<s32>(lf - buffer) + 1;
    lf[1] = 0;
    tazkSeek(file, keep - got, 1);
  }
  return buffer;
}

s32 tazkReadFromVORQ(void* dest, u32 itemSize, u32 itemCount, tazkFile* file) {
  return tazkReadEx(dest, itemSize, itemCount, file, TAZK_PRIORITY_SOUND);
}

s32 tazkSeekFromVORQ(tazkFile* file, s32 offset, s32 origin) {
  return tazkSeekEx(file, offset, origin, TAZK_PRIORITY_SOUND);
}

tazkFileCommand* tazkOpenAsync(const char* name, const char* mode, tazkCallback callback,
                               std::uintptr_t argument) {
  tazkFileCommand* c = new_command(TAZK_CMD_OPEN);
  if (!c) return nullptr;
  copy_text(c->name, name, TAZK_NAME_SIZE);
  copy_text(c->mode, mode, TAZK_MODE_SIZE);
  c->callback = callback;
  c->argument = argument;
  submit(c, TAZK_PRIORITY_GAME);
  return c;
}

tazkFileCommand* tazkReadAsync(void* dest, u32 itemSize, u32 itemCount, tazkFile* file,
                               s32 priority, tazkCallback callback, std::uintptr_t argument) {
  tazkFileCommand* c = new_command(TAZK_CMD_READ);
  if (!c) return nullptr;
  c->dest = dest;
  c->itemSize = itemSize;
  c->itemCount = itemCount;
  c->file = file;
  c->callback = callback;
  c->argument = argument;
  submit(c, priority);
  return c;
}

tazkFileCommand* tazkSeekAsync(tazkFile* file, s32 offset, s32 origin, s32 priority,
                               tazkCallback callback, std::uintptr_t argument) {
  tazkFileCommand* c = new_command(TAZK_CMD_SEEK);
  if (!c) return nullptr;
  c->file = file;
  c->operand1 = offset;
  c->operand2 = origin;
  c->callback = callback;
  c->argument = argument;
  submit(c, priority);
  return c;
}

// A null command counts as done, so a caller polling a failed asynchronous call does not wait for
// ever.
s32 tazkCheckQ(tazkFileCommand* command) {
  return !command || (command->flags & TAZK_CMD_DONE) ? 1 : 0;
}

// For a running read this is the count as of the last tick, so it can be partial; check tazkCheckQ
// before using the data.
s32 tazkCheckQRead(tazkFileCommand* command) { return command ? command->delivered : 0; }

// Ends the command but does not free it; the caller still owes a tazkFreeQ.
void tazkCancelQ(tazkFileCommand* c) {
  if (!c) return;
  tazkQueue* q = tazkQueueGetCurrent();
  if (c->kind == TAZK_CMD_READ && q && q->head == c && c->file)
    DVDCancel(&c->file->info->cb);
  tazkQueueRemove(c);
  // The drive's cancel may already have completed the command, and then its state and count are
  // kept. Otherwise in_flight is cleared so that it no longer names an abandoned read, and the
  // callback is not called from here.
  if (!(c->flags & TAZK_CMD_DONE)) {
    if (in_flight == c) in_flight = nullptr;
    c->state = TAZK_STATE_CANCELLED;
    c->flags |= TAZK_CMD_DONE;
    if (c->kind == TAZK_CMD_READ && c->file) c->delivered = static_cast<s32>(c->file->delivered);
  }
}

// A finished command is completed first, so its callback still runs. One still waiting or running
// is only marked, and a later tick releases it; the caller must not use the pointer after this
// call.
void tazkFreeQ(tazkFileCommand* c) {
  if (!c) return;
  if (c->state == TAZK_STATE_FINISHED) tazkCompleteCommand(c);
  if (c->flags & TAZK_CMD_DONE) tazkFileCommandFree(c);
  else tazkMarkFreeWhenDone(c);
}

void tazkSetTickErrorCallback(void (*callback)()) { tick_error_callback = callback; }

s32 tazkGetDiscErrorStatus() { return disc_error_status; }

void tazkFileLog(const char* text) {
  if (logging) OSReport(">>> TAZK: %s\n", text);
}
