#pragma once
// Test set-up shared by the suites that need the game's heaps and object lists.
#include "kernel/jqMem.h"
#include "kernel/jqMemHeap.h"
#include "kernel/main.h"
#include "kernel/qx_proc.h"
#include "kernel/qx_struct.h"
#include "platform/os/OSArena.h"
#include "tests/support/HeapTotals.h"

#include <gtest/gtest.h>

#include <vector>

// A fresh memory system with the game's heap layout; its start-up messages are swallowed.
inline bool start_game_heaps() {
    OSInit();
    jqMemSystemResetForTest();
    testing::internal::CaptureStderr();
    const bool ok = jqMemSystemCreate(jqMemSystemGetAvailSize(), nullptr) == 1 && jqMemHeapInit() == 1;
    testing::internal::GetCapturedStderr();
    return ok;
}

// Empty object lists and process list, a new instance counter, normal speed, nothing paused.
inline void start_kernel_lists() {
    global_instance_ctr = 0;
    renew_global_instance_ctr();
    init_free_qxptrs();
    delayed_free_list = nullptr; // its nodes went back to the pool
    init_qxproc();
    pause_procs = 0;
    game_speed = 1.0f;
}
