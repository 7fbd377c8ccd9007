#pragma once
// What fighter creation reads of the player select before it exists, plainly minimal: the
// selection bytes and the lock test (no fighter is locked yet).
#include "platform/os/OSTypes.h"

// Bit 0x80 asks for the second costume, 0x40 for the variant; 0x20 a player code is being
// entered, 0x10 a profile is logged in.
inline constexpr u8 SELECT_COSTUME2 = 0x80;
inline constexpr u8 SELECT_VARIANT = 0x40;
inline constexpr u8 SELECT_CODE_ENTRY = 0x20;
inline constexpr u8 SELECT_HAS_PROFILE = 0x10;
extern u8 p1_select_flags;
extern u8 p2_select_flags;
// The second flags byte: 0x01 the player's profile is being saved before it is logged out.
inline constexpr u8 SELECT2_PROFILE_SAVING = 0x01;
extern u8 p1_select_flags2;
extern u8 p2_select_flags2;

// 1 for a locked fighter; ids outside 0..24 count as locked.
s32 is_char_locked(s32 id, s32 unused);
