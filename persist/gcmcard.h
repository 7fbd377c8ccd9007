#pragma once
// The memory-card layer over the card slots. No card slots exist yet: the layer starts empty
// and a scan finds no card to lose.
#include "platform/os/OSTypes.h"

// Starts the card layer; 0 when it cannot start.
s32 init_gc_memcard();
// Probes the slots that held a card at the last check.
void gc_quick_card_scan();

// Tests: the result init_gc_memcard gives from now on (1 by default).
void gcmcard_test_set_init_result(s32 result);
