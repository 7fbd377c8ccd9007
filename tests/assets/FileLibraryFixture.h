#pragma once
// Heaps, a fresh file library and a disc folder of its own for each test.
#include "../platform/dvd/TempDisc.h"
#include "assets/tazkFile.h"
#include "assets/tazkPools.h"
#include "assets/tazkQueue.h"
#include "kernel/jqMem.h"
#include "kernel/jqMemHeap.h"
#include "platform/os/OSArena.h"

#include <gtest/gtest.h>

struct FileLibrary : ::testing::Test {
  TempDisc disc;

  void SetUp() override {
    OSInit();
    jqMemSystemResetForTest();
    jqMemSystemCreate(jqMemSystemGetAvailSize(), nullptr);
    jqMemHeapInit();
    ASSERT_EQ(tazkFileSystemInit(), 0);
  }
  void TearDown() override {
    dvd::read_queue_clear();
    tazkSetTickErrorCallback(nullptr);
    tazkInitializePools(0);
    tazkQueueSetCurrent(nullptr);
  }

  // Ticks until the command is done (bounded, so a fault fails the test instead of hanging).
  static bool tick_until_done(tazkFileCommand* c, int limit = 1000) {
    for (int i = 0; i < limit && !tazkCheckQ(c); ++i) tazkTick();
    return tazkCheckQ(c) == 1;
  }
};
