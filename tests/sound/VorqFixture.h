#pragma once
// A started sound library on the capture back end with the game's heaps: one system made with
// the game's defaults, a recorded list of the kit's start-up and shut-down calls, and banks made
// in VORQTAZK_HEAP. Each test ends with every system gone and the heap back where it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/GameHeaps.h"
#include "assets/tazkFile.h"
#include "kernel/jqMemHeap.h"
#include "kernel/qx_mem.h"
#include "platform/audio/AudioOut.h"
#include "platform/audio/CallTrace.h"
#include "platform/dvd/DVD.h"
#include "platform/dvd/DvdDrive.h"
#include "sound/vorqBank.h"
#include "sound/vorqMusyX.h"

namespace vorqtest {

inline u32 heap_in_use() {
    _jqMemHeapInfo info{};
    jqMemHeapGetInfo(VORQTAZK_HEAP, &info);
    return info.bytesInUse;
}

// An event with the request's values left as they are (volume 127, centre, pitch unchanged).
constexpr vorqEvent event(u16 kind, u16 index, u32 time_ms, u32 value1 = 0, u32 value2 = 0,
                          u32 param = 0, u8 vol = 127, u8 pan = 63, u16 pitch = 8192) {
    return vorqEvent{kind, index, vol, pan, pitch, param, time_ms, value1, value2};
}

// A sound's program: one sample a minute after the request (so a sound stays on its first
// event while a test looks at it), then the end.
inline constexpr vorqEvent kProgram[2] = {event(1, 0, 60000), event(7, 0, 0)};
inline const vorqSoundEntry kEntries[2] = {{kProgram, 2, 0}, {kProgram, 2, 0}};
// Sound numbers 0..7: number 1 has no entry.
inline constexpr s16 kMap[8] = {0, -1, 1, 0, 0, 0, 0, 0};

class Vorq : public ::testing::Test {
  protected:
    void SetUp() override {
        // The heaps, and the file library the first system starts, live from one test to the
        // next; a main-loop test in the same program ends them, and they are made again.
        static bool started = false;
        _jqMemHeapInfo live{};
        if (!started || !jqMemHeapGetInfo(VORQTAZK_HEAP, &live)) {
            started = false;
            ASSERT_TRUE(start_game_heaps());
            audio::host_use_device(false);
            testing::internal::CaptureStderr();
            vorqUnInit(vorqInit(nullptr, nullptr));
            testing::internal::GetCapturedStderr();
            started = true;
        }
        audio::host_shutdown();
        audio::host_use_device(false);
        clear_disc_error();
        baseline_ = heap_in_use();
        audio::call_trace_set(&calls);
        testing::internal::CaptureStderr();
        msi = vorqInit(nullptr, nullptr);
        init_messages = testing::internal::GetCapturedStderr();
        ASSERT_NE(msi, nullptr);
        bank = make_bank(msi);
    }

    void TearDown() override {
        clear_disc_error();
        for (vorqBank* b : banks_) {
            for (u32 i = 0; i < gSoundSystemCount; ++i)
                if (gSoundSystems[i] == b->system) vorqStopAll(b->system);
            quibHeapFree(b);
        }
        while (gSoundSystemCount) vorqUnInit(gSoundSystems[0]);
        audio::call_trace_set(nullptr);
        audio::host_shutdown();
        EXPECT_EQ(vorqInitialized, 0u);
        EXPECT_EQ(heap_in_use(), baseline_) << "everything went back to VORQTAZK_HEAP";
        vorqErrorFlag = 0;
        vorq_all_paused = 0;
    }

    // The drive is fine again, and the file library has seen it.
    static void clear_disc_error() {
        dvd_test_set_drive_status(DVD_STATE_END);
        tazkTick();
    }

    vorqBank* make_bank(vorqSystem* system) {
        auto* b = static_cast<vorqBank*>(vorqHeapAlloc(VORQTAZK_HEAP, sizeof(vorqBank), "vorqBank"));
        *b = vorqBank{};
        b->system = system;
        b->numberCount = 8;
        b->entryMap = kMap;
        b->entryCount = 2;
        b->entries = kEntries;
        b->next = system->banks;
        system->banks = b;
        banks_.push_back(b);
        return b;
    }

    // A sound of number 0 on any track at full volume.
    vorqSoundHandle play(s32 track = -1, s32 priority = 1, f32 volume = 1.0f, f32 pan = 0.0f) {
        return vorqBankPlayVolPanPitch(bank, 0, track, priority, 0, volume, pan, 1.0f);
    }

    vorqSystem* msi = nullptr;
    vorqBank* bank = nullptr;
    std::vector<std::string> calls;
    std::string init_messages;

  private:
    u32 baseline_ = 0;
    std::vector<vorqBank*> banks_;
};

} // namespace vorqtest
