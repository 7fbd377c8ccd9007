#pragma once
// The program cache: one GL program per distinct program description, compiled once and found
// again by a hash of the description's bytes.
#include "platform/gx/GXShaderGen.h"

namespace gx {

struct Program;

// The program for the current state and decoded layout, made when first needed. 0 when the
// program cannot be built (the draw is then skipped).
Program* program_for(const State& s, const OutLayout& layout);

// The program for the current state without its alpha compare, for a depth-only pass; 0 when it
// cannot be built.
Program* depth_program_for(const State& s, const OutLayout& layout);

// Binds the program and uploads the uniform groups that changed since its last use.
void use_program(Program* p, const State& s);

void shader_cache_clear(); // deletes every program (GL context still current)

} // namespace gx

struct GXShaderCacheStats {
    u64 hits;     // draws that found their program
    u64 misses;   // draws that had to build one
    u32 programs; // programs held
    u32 failures; // descriptions whose program did not compile
};

GXShaderCacheStats gx_shader_cache_stats();
void gx_shader_cache_reset_stats();
