#pragma once
// GL textures behind texture objects: decoded once from the console's texel data when the object
// is (re)initialised and first loaded, kept by image address, and copies out of the frame buffer
// registered under their destination address.
#include "platform/gx/GXStruct.h"

namespace gx {

void tex_cache_shutdown();

// A GXInitTexObj on this image: its texels are read again at the next bind.
void tex_note_init(const GXTexObj& obj);
// Every cached texture is read again at its next bind (GXInvalidateTexAll).
void tex_invalidate_all();
// Binds the texture for `obj` on texture unit `unit` with the object's sampling. False when it
// has no decodable texels (the unit then holds a 1x1 black texture).
bool tex_bind(u32 unit, const GXTexObj& obj);
// The GL texture that receives a frame-buffer copy to `dest` of w x h.
unsigned tex_copy_target(const void* dest, u32 w, u32 h);
// The copy held for `dest`, or 0.
unsigned tex_copy_texture(const void* dest, u32* w, u32* h);
// The memory at [mem, mem + bytes) was written, re-initialised or freed: copies into it no
// longer stand for its texels. (A GXInitTexObj or GXInvalidateTexAll after CPU writes is found
// by the memory's bytes differing from what they were at the copy.)
void tex_forget_copies(const void* mem, u32 bytes);
// Frees textures not used for a long time.
void tex_end_frame();

struct TexCacheStats {
    u32 entries;
    u64 decodes;
};
TexCacheStats tex_cache_stats();

} // namespace gx
