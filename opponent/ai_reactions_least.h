#pragma once
// What the reaction dispatch asks of the computer opponent before its reaction block exists,
// plainly minimal: it never blocks at the reaction and never feints.
#include "opponent/drone_least.h"
#include "platform/os/OSTypes.h"

// 1 when the computer-controlled running fighter blocks the hit it is taking.
s32 drone_ai_check_block_at_reactions();
// Set to 1 while a feint has fooled the opponent; the dispatch clears it.
extern s32 g_drone_faked_out;
// The answer drone_ai_check_block_at_reactions gives (0 unless a test sets it).
extern s32 least_drone_reaction_block;

struct DroneAI;
