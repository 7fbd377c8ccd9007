/*
 * Gives out slots of a fixed pool, each pairing an asynchronous handle with a position. Seeking
 * only moves that position; the next read passes it as the offset, blocks until the request
 * completes and advances it.
 */
#include "assets/vfile.h"

#include <cstring>

vfile virtual_files[VFILE_COUNT];

namespace {
u32 next_slot = 0;
}

void vfile_init() {
  for (vfile& f : virtual_files) f = vfile{0, -1, 0, nullptr};
  next_slot = 0;
}

vfile* vfile_open(const char* name, const char* mode) {
  if (!mode || std::strpbrk(mode, "wWaA+")) return nullptr;
  for (u32 k = 0; k < VFILE_COUNT; ++k) {
    // The search starts after the last slot given out and wraps: from 39, k = 1 gives 0.
    u32 i = (next_slot + k) % VFILE_COUNT;
    vfile& f = virtual_files[i];
    if (f.in_use) continue;
    async_handle* h = async_open(name, mode);
    if (!h) return nullptr;
    next_slot = (i + 1) % VFILE_COUNT;
    f = vfile{1, -1, 0, h};
    return &f;
  }
  return nullptr;
}

s32 vfile_read(vfile* f, void* dest, u32 length) {
  if (!f) return -1;
  async_request* r = async_read(f->handle, static_cast<u32>(f->position), dest, length, nullptr);
  if (!r) return -1;
  async_wait_for_completion(r);
  f->position += r->bytes_done;
  // Both results are copied out before the request is freed.
  const s32 bytes = r->bytes_done;
  const s32 result = r->result;
  async_free_request(r);
  return result == ASYNC_OK ? bytes : -1;
}

s32 vfile_seek(vfile* f, s32 offset, s32 origin) {
  if (!f) return -1;
  s64 position;
  switch (origin) {
    case 0: position = offset; break;
    case 1: position = static_cast<s64>(f->position) + offset; break;
    case 2:
      // Asked for once, then kept in the slot.
      if (f->size < 0) f->size = async_get_size_blocking(f->handle);
      if (f->size < 0) return -1;  // the end is not known
      position = static_cast<s64>(f->size) + offset;
      break;
    default: return -1;
  }
  // The 64-bit sum lets 0x7FFFFFFF + 1 be refused instead of overflowing; positions past the end
  // are accepted.
  if (position < 0 || position > 0x7FFFFFFF) return -1;
  f->position = static_cast<s32>(position);
  return f->position;
}

s32 vfile_tell(const vfile* f) { return f ? f->position : -1; }

void vfile_close(vfile* f) {
  if (!f || !f->in_use) return;
  f->in_use = 0;
  async_close(f->handle);
  f->handle = nullptr;
}
