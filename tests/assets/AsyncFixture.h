#pragma once
#include "FileLibraryFixture.h"
#include "assets/async.h"
#include "assets/vfile.h"

struct AsyncReads : FileLibrary {
  void SetUp() override {
    FileLibrary::SetUp();
    async_loader_initialized = 0;
    async_init();
    vfile_init();
  }
  void TearDown() override {
    async_loader_initialized = 0;
    FileLibrary::TearDown();
  }

  // Runs frames until the request is done; the states it passed through, in order.
  static std::vector<s32> run_until_done(async_request* r, int limit = 1000) {
    std::vector<s32> states{r->state};
    for (int i = 0; i < limit && r->state != ASYNC_STATE_DONE; ++i) {
      async_run();
      if (states.back() != r->state) states.push_back(r->state);
    }
    return states;
  }
};
