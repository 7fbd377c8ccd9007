#pragma once
// Engine set-up for the kit's tests: memory functions that count live blocks, an optional
// plug-in attachment step, and the engine started (with a headless GL context when drawing).
#include "platform/host/HostVideo.h"
#include "platform/kit3d/RpClump.h"
#include "platform/kit3d/RwEngine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace kittest {

inline long& live_blocks() {
    static long n = 0;
    return n;
}

inline void* count_malloc(size_t size, RwUInt32) {
    ++live_blocks();
    return std::malloc(size ? size : 1);
}
inline void count_free(void* p) {
    if (p) --live_blocks();
    std::free(p);
}
inline void* count_realloc(void* p, size_t size, RwUInt32) {
    if (!p) ++live_blocks();
    return std::realloc(p, size ? size : 1);
}
inline void* count_calloc(size_t n, size_t s, RwUInt32) {
    ++live_blocks();
    return std::calloc(n ? n : 1, s ? s : 1);
}

inline const RwMemoryFunctions kCounting = {count_malloc, count_free, count_realloc, count_calloc};

inline bool ensure_video() {
    static const bool open = host::video_open({.headless = true});
    return open;
}

// Starts the engine; `attach` registers plug-ins between init and open.
class KitEngine : public ::testing::Test {
  protected:
    virtual void Attach() {}
    virtual bool NeedsVideo() const { return false; }

    void SetUp() override {
        if (NeedsVideo()) {
            ASSERT_TRUE(ensure_video());
        }
        ASSERT_TRUE(RwEngineInit(&kCounting, 0, 0x200000));
        Attach();
        ASSERT_TRUE(RwEngineOpen(nullptr));
        ASSERT_TRUE(RwEngineStart());
        blocks_at_start_ = live_blocks();
    }

    void TearDown() override {
        RwEngineStop();
        RwEngineClose();
        RwEngineTerm();
    }

    // Blocks the test made and has not freed.
    long LeakedBlocks() const { return live_blocks() - blocks_at_start_; }

    long blocks_at_start_ = 0;
};

inline RwMatrix translation(RwReal x, RwReal y, RwReal z) {
    RwMatrix m;
    RwMatrixSetIdentity(&m);
    const RwV3d t = {x, y, z};
    RwMatrixTranslate(&m, &t, rwCOMBINEREPLACE);
    return m;
}

} // namespace kittest
