#pragma once
// What the finishing moves of galdreth_props.cpp leave running: fighter 14's short spurts and
// fighter 16's skull flown into his mouth.
#include "effects/blood_drops.h"
#include "kernel/qx_proc.h"
#include "kernel/qx_struct.h"
#include "platform/os/OSTypes.h"

struct qxobj;

// Fighter 14's gusher pulses: eleven quickening spurts, then a pause of 120 ticks.
extern const bld_fall_pfx_parms short_spurt_parms;
extern const gusher_pulse short_spurt_script[12];

inline constexpr u32 PID_SKULL_TO_MOUTH = 0x810A;
inline constexpr s32 PRIORITY_SKULL_TO_MOUTH = 30;
inline constexpr f32 SKULL_MOUTH_REACH = 0.2f;
inline constexpr s32 SKULL_MOUTH_TICKS = 10;

struct skull_to_mouth_pdata {
    qxhdr header;
    qxitem attacker; // qxobj
    qxitem skull;    // qxobj
    s32 ticks_left;
};
static_assert(sizeof(skull_to_mouth_pdata) <= 60, "the skull's payload fits the generic record");

// Each tick the skull closes the rest of its way to the attacker's mouth over the ticks left; it
// is destroyed within reach or when the ticks run out, and the process ends with it.
f32 p_move_skull_to_mouth();
qxproc* start_move_skull_to_mouth(qxobj* attacker, qxobj* skull, s32 ticks);
