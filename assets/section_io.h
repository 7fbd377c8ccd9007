#pragma once
// The one place where the containers and sections meet the disc: read-only virtual files with a
// position, asynchronous reads that complete in order when the queue is driven, and the few
// kernel services the loaders call. This implementation reads the disc folder with the standard
// library; requests complete one per `section_io_run` and inside the waits, never inside the call
// that started them.
#include "platform/os/OSTypes.h"

struct section_io_file;
struct section_io_request;

// Results of a finished request.
inline constexpr s32 SECTION_IO_OK = 0;
inline constexpr s32 SECTION_IO_SEEK_FAILED = 1;
inline constexpr s32 SECTION_IO_READ_FAILED = 2;
inline constexpr s32 SECTION_IO_SHORT_READ = 3;
inline constexpr s32 SECTION_IO_NO_COMMAND = 4;
inline constexpr s32 SECTION_IO_OPEN_FAILED = 5;
inline constexpr s32 SECTION_IO_CANCELLED = 6;

using section_io_callback = void (*)(section_io_request* request, s32 result);

// The folder standing for the disc root; default: the built-in disc beside the executable.
void section_io_set_disc_root(const char* path);
const char* section_io_disc_root();

// Virtual files. Opening takes one of 40 files and does not touch the disc (a missing file fails
// its first read); modes with "wWaA+" are refused.
section_io_file* section_io_open(const char* name, const char* mode);
// Origin 0 start, 1 position, 2 end. The new position, or -1 (position kept).
s32 section_io_seek(section_io_file* file, s32 offset, s32 origin);
s32 section_io_tell(section_io_file* file);
// Reads at the position and advances it; bytes read, or -1 when the read failed or fell short.
s32 section_io_read(section_io_file* file, void* destination, u32 n);
// The file is closed once its last queued read has completed.
void section_io_close(section_io_file* file);

// Queues a read of n bytes at offset; 0 when all 40 requests are in use.
section_io_request* section_io_read_async(section_io_file* file, u32 offset, void* destination,
                                          u32 n, section_io_callback callback);
bool section_io_is_finished(const section_io_request* request);
s32 section_io_result(const section_io_request* request);
s32 section_io_bytes_done(const section_io_request* request);
u32 section_io_length(const section_io_request* request);
void* section_io_destination(const section_io_request* request);
// The request ends with SECTION_IO_CANCELLED when its turn comes.
void section_io_cancel(section_io_request* request);
// Drives the queue until the request is finished.
void section_io_wait(section_io_request* request);
// Returns a finished request to the pool; one not finished is left alone.
void section_io_free(section_io_request* request);
// Advances the queue by one request.
void section_io_run();
u32 section_io_pending();

// Words the owner keeps with a request: its file, and two of its own.
void section_io_set_owner(section_io_request* request, section_io_file* file);
section_io_file* section_io_owner(const section_io_request* request);
void section_io_set_owner_words(section_io_request* request, void* word0, void* word1);
void* section_io_owner_word0(const section_io_request* request);
void* section_io_owner_word1(const section_io_request* request);

// The game's language: 0 English, 1 Spanish, 2 German, 3 French, 4 Italian, from the console's.
s32 section_io_get_language();
// Milliseconds since start, for the load statistics.
u32 section_io_msec_timer();

// Test seam: closes every file, drops every request and restores the default root.
void section_io_reset_for_test();
