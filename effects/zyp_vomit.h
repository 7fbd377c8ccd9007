#pragma once
// The acid bath's statue vomit: a stream of drops arcing from a statue's mouth to the floor,
// and the pool of flat splats the first landing drop starts, which spreads while the stream
// runs and then fades.
#include "kernel/qx_struct.h"
#include "pfx/qx_particle.h"

struct pfx_instance;

// User words of both effects.
inline constexpr s32 BARF_ROW_WORD = PFX_USER_INT;         // the statue, a row of buddah_positions
inline constexpr s32 BARF_POOL_WORD = PFX_USER_FLOAT;      // float: stream's pool started / pool fading
inline constexpr s32 BARF_CLOCK_WORD = PFX_USER_FLOAT + 1; // float: ticks
inline constexpr s32 SPLAT_FRACTION_WORD = PFX_USER_FLOAT + 2; // float: the tick fraction carried
inline constexpr f32 BUDDAH_STREAM_CLOCK = 180.0f;
inline constexpr u32 OID_BUDDAH_SPLAT = 0x2044;
inline constexpr u32 PID_BUDDAH_SPLAT = 0x2033;

// The pool while it lives.
extern qxitem buddah_splat_item;

f32 pfx_buddah_barf_proc();
f32 pfx_buddah_barf_splat_proc();
void qxpfx_build_buddah_barf(pfx_instance* inst);
void qxpfx_build_buddah_barf_splat(pfx_instance* inst);
