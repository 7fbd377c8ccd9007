#pragma once
// The acid bath's stream, splash and smoke before the effect library has them, plainly minimal:
// the stream counts its time down and makes its splash, the splash outlives it a little, the
// smoke keeps its status; nothing is drawn.
#include "pfx/qx_particle.h"

struct qxobj;

// The stream effect's record: the statue's row, whether its splash was made, its time left.
inline constexpr s32 BARF_ROW_WORD = PFX_USER_INT;
inline constexpr s32 BARF_SPLASH_MADE_WORD = PFX_USER_INT + 1;
inline constexpr s32 BARF_TIME_WORD = PFX_USER_FLOAT;
inline constexpr u32 OID_BUDDAH_SPLAT = 0x2044;
inline constexpr u32 PID_BUDDAH_SPLAT = 0x2033;
// The ticks a splash lasts after its stream has stopped.
inline constexpr f32 BUDDAH_SPLAT_FADE_TICKS = 45.0f;

f32 pfx_buddah_barf_proc();
f32 pfx_buddah_splat_proc();
// The splash while it lives.
extern qxitem buddah_splat_item;

// One smoke per fighter (p1_acid_smoke_item, p2_acid_smoke_item): a call while it lives makes
// nothing new.
void start_buddah_acid_smoke(qxobj* fighter);
// Status 0 (none), 1 (burning) or 2 (near the acid) of the fighter's smoke while it lives.
void update_buddah_acid_smoke_status(qxobj* fighter, s32 status);
// The status, or -1 when the fighter has no smoke.
s32 buddah_acid_smoke_status(const qxobj* fighter);
