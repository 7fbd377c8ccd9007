#pragma once
// Read-only virtual files with a position, over the asynchronous requests.
#include "assets/async.h"

inline constexpr u32 VFILE_COUNT = 40;

struct vfile {
  u32 in_use;
  s32 size;  // -1 until known
  s32 position;
  async_handle* handle;
};

extern vfile virtual_files[VFILE_COUNT];

void vfile_init();
vfile* vfile_open(const char* name, const char* mode);
s32 vfile_read(vfile* file, void* dest, u32 length);
s32 vfile_seek(vfile* file, s32 offset, s32 origin);
s32 vfile_tell(const vfile* file);
void vfile_close(vfile* file);
