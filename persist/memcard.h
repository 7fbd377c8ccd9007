#pragma once
// The game's storage devices over the memory-card layer.
#include "platform/os/OSTypes.h"

inline constexpr s32 NUM_STORAGE_DEVICES = 2;

// Per card slot: its status words.
extern u32 card_slot_status[NUM_STORAGE_DEVICES][2];

// Starts the card layer; on success the device status records are reset and the first status
// word of both slots becomes 1. The layer's result (0: failure, which ends start-up).
s32 init_memcard();
