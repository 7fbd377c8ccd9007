#pragma once
// Drawing: a command stream decoded into vertices and drawn with the GL state and program made
// from the current state.
#include "platform/os/OSTypes.h"

#include <vector>

namespace gx {

bool draw_init();
void draw_shutdown();
// Draws every primitive of a stream; a damaged stream draws nothing. Returns false when refused.
bool draw_stream(const u8* p, u32 size);
struct Primitive;
// Draws primitives already read from a stream.
void draw_primitives(const std::vector<Primitive>& prims);
// Forget the GL state last set (someone else changed it).
void draw_invalidate_gl();

struct DrawStats {
    u64 draws;
    u64 vertices;
};
DrawStats& draw_stats();

} // namespace gx
