#pragma once
// Whole-region reads over the file library: a first-in, first-out ring of requests, the oldest
// driven through open, seek and reads of at most 32768 bytes, one file command at a time.
// Disc errors become a message handed to the error handler.
#include "assets/tazkFile.h"
#include "frontend/text.h"

inline constexpr u32 ASYNC_POOL_SIZE = 40;
inline constexpr u32 ASYNC_NAME_SIZE = 60;
inline constexpr u32 ASYNC_MODE_SIZE = 3;

inline constexpr s32 ASYNC_STATE_NEW = 0;
inline constexpr s32 ASYNC_STATE_OPENING = 1;
inline constexpr s32 ASYNC_STATE_SEEKING = 2;
inline constexpr s32 ASYNC_STATE_READING = 3;
inline constexpr s32 ASYNC_STATE_DONE = 4;

inline constexpr s32 ASYNC_OK = 0;
inline constexpr s32 ASYNC_SEEK_FAILED = 1;
inline constexpr s32 ASYNC_READ_FAILED = 2;
inline constexpr s32 ASYNC_SHORT_READ = 3;
inline constexpr s32 ASYNC_NO_COMMAND = 4;
inline constexpr s32 ASYNC_OPEN_FAILED = 5;
inline constexpr s32 ASYNC_CANCELLED = 6;

inline constexpr u8 ASYNC_CLOSE_WHEN_DONE = 0x80;
inline constexpr u8 ASYNC_CANCEL_REQUESTED = 0x40;

struct async_handle {
  tazkFile* file;  // 0 while not open
  u32 size;        // 0 until known
  char name[ASYNC_NAME_SIZE];
  char mode[ASYNC_MODE_SIZE];
};

struct vfile;
struct async_request;
using async_callback = void (*)(async_request* request, s32 result);

struct async_request {
  s32 state;
  s32 result;
  u8 flags;
  async_handle* handle;
  tazkFileCommand* command;  // in flight; 0 when none
  u8* dest;
  u32 length;
  u32 offset;
  u32 chunk;
  async_callback callback;
  s32 bytes_done;  // -1 after a failed disc read
  vfile* owner_file;     // for the owner; not read here
  void* owner_section;   // for the owner; not read here
  void* owner_table;     // for the owner; not read here
};

// handler(error code, message) → pause value (nonzero pauses the queue).
using async_error_handler_fn = s32 (*)(s32 code, const char* message);

extern const lang_string_row disc_error_string_table[9];
extern u32 async_loader_initialized;
extern s32 async_paused_due_to_error;

void async_init();
void async_set_error_handler(async_error_handler_fn handler);
async_handle* async_open(const char* name, const char* mode);
async_request* async_read(async_handle* handle, u32 offset, void* dest, u32 length,
                          async_callback callback);
s32 async_request_is_finished(const async_request* request);
void async_wait_for_completion(async_request* request);
void async_free_request(async_request* request);
void async_cancel(async_request* request);
void async_close(async_handle* handle);
async_request* async_get_current_request();
s32 async_get_size_blocking(async_handle* handle);
void async_run();

// The disc-error step: the handler's pause value, or 0 when the drive is fine.
s32 handle_potential_error();
tazkFile* tazk_open_blocking(const char* name, const char* mode);
