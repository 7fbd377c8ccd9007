#pragma once
// What the reaction dispatch asks of the computer opponent's feints before they exist, plainly
// minimal: nothing sets the flag but tests.
#include "platform/os/OSTypes.h"

// Set to 1 while a feint has fooled the opponent; the dispatch clears it.
extern s32 g_drone_faked_out;
