/*
 * Checks the sound library against a running system: number conversions, the record pool, start-up
 * and shutdown, and the life of a sound from request to stop. The first two tests need no system;
 * the rest use a fixture that supplies a started system in msi, a bank, and the play() shortcut. A
 * request takes a sound record from a pool, puts it at the head of its bank's list and makes it
 * current on a track, and vorqTick then advances, pauses or frees it. The recorded kit calls
 * accumulate in one shared list, so a test clears it before the step it measures.
 */
#include "sound/vorqMusyX.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "VorqFixture.h"
#include "content/sample_group_writer.h"
#include "platform/soundkit/SndFX.h"
#include "platform/soundkit/SndGroup.h"
#include "platform/audio/AI.h"
#include "sound/vorqbus.h"

namespace {

using vorqtest::Vorq;

TEST(VorqConversions, KitUnitsAsTheLibraryComputesThem) {
    // Kit pitch is logarithmic: 8192 stands for ratio 1 and a doubling adds 1536. So 2.0 gives
    // 8192 + 1536 = 9728, 4.0 gives 8192 + 2 x 1536 = 11264, and 0.5 gives 8192 - 1536 = 6656.
    struct {
        f32 ratio;
        u16 pitch;
    } pitches[] = {{2.0f, 9728}, {0.5f, 6656}, {1.0f, 8192}, {4.0f, 11264}};
    for (auto c : pitches)
        EXPECT_EQ(qxMusyXPitch(c.ratio), c.pitch) << c.ratio;
    // No ratio at all still gives a pitch (the lowest), not an undefined conversion.
    EXPECT_EQ(qxMusyXPitch(0.0f), qxMusyXPitch(std::numeric_limits<f32>::min()));
    EXPECT_EQ(qxMusyXPitch(-1.0f), qxMusyXPitch(0.0f));
    // NaN compares false with everything, so a plain "below the minimum" test would let it through
    // to the conversion. It has to end at the same lowest pitch as 0 and the negatives.
    EXPECT_EQ(qxMusyXPitch(std::nanf("")), qxMusyXPitch(0.0f));

    // Both conversions clamp first and then truncate. Pan maps -1..1 by (x + 1) x 63.5, so 0 gives
    // 63.5, stored as 63, and -0.2 gives 50.8, stored as 50. Volume maps 0..1 by x x 127, so 0.5
    // also gives 63.
    struct {
        f32 in;
        u8 pan, vol;
    } bytes[] = {{0.0f, 63, 0},    {-1.0f, 0, 0},  {1.0f, 127, 127}, {-3.0f, 0, 0},
                 {3.0f, 127, 127}, {0.5f, 95, 63}, {1.7f, 127, 127}, {-0.2f, 50, 0}};
    for (auto c : bytes) {
        EXPECT_EQ(qxMusyXPan(c.in), c.pan) << c.in;
        EXPECT_EQ(qxMusyXVolume(c.in), c.vol) << c.in;
    }
    EXPECT_EQ(qxMusyXVolume(std::nanf("")), 0);

    // Volumes combine as a x b / 127, truncated: 100 x 63 / 127 = 49.6 gives 49. Pans add around
    // the centre 63 and clamp to 0..127: 0 + 127 - 63 = 64, while 63 + 127 - 63 = 127 and 0 + 0 -
    // 63 becomes 0.
    struct {
        u8 a, b, scale, pan;
    } scales[] = {{127, 127, 127, 127}, {0, 127, 0, 64}, {63, 127, 63, 127},
                  {0, 0, 0, 0},         {100, 63, 49, 100}, {127, 63, 63, 127}};
    for (auto c : scales) {
        EXPECT_EQ(vorqMusyXScale(c.a, c.b), c.scale) << int(c.a) << "," << int(c.b);
        EXPECT_EQ(vorqMusyXScalePan(c.a, c.b), c.pan) << int(c.a) << "," << int(c.b);
    }
    // Pitches are logarithmic, so they combine by adding and taking off the neutral 8192. A pitch
    // of 0 is a case apart: the sum would be 0 + 9728 - 8192 = 1536, but 0 has to stay 0.
    EXPECT_EQ(vorqMusyXScalePitch(0, 9728), 0);
    EXPECT_EQ(vorqMusyXScalePitch(9728, 8192), 9728);
    // The sum is kept in 16 bits and wraps instead of clamping: 71808 - 65536 = 6272.
    EXPECT_EQ(vorqMusyXScalePitch(60000, 20000), (60000 + 20000 - 8192) % 65536);

    EXPECT_FLOAT_EQ(qxFpVolume(127), 1.0f);
    EXPECT_FLOAT_EQ(qxFpPan(0), -1.0f);
    // The way back to a float is linear, 16384 / 8192 = 2.0, although qxMusyXPitch turns 2.0 into
    // 9728. The two are not inverses, so a pitch must not be sent through both and expected to
    // come back unchanged.
    EXPECT_FLOAT_EQ(qxFpPitch(16384), 2.0f);
    EXPECT_EQ(dBToLinear(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(dBToLinear(10.0f), 0.1f);
    // The flag decides how two volumes combine. Without it, or with no system, they multiply: 0.5
    // x 0.5 = 0.25. With it their distances below 1 add up: 0.7 + 0.5 - 1 = 0.2, and 0.2 + 0.5 - 1
    // = -0.3 is held at 0.
    vorqSystem db{};
    db.flags = VORQ_SYSTEM_DB;
    EXPECT_FLOAT_EQ(vorqVolCompound(nullptr, 0.5f, 0.5f), 0.25f);
    EXPECT_FLOAT_EQ(vorqVolCompound(&db, 0.7f, 0.5f), 0.2f);
    EXPECT_FLOAT_EQ(vorqVolCompound(&db, 0.2f, 0.5f), 0.0f);
    EXPECT_FLOAT_EQ(vorqPitchCompound(2.0f, 0.5f), 1.0f);
}

// A pool of three records: the first allocation scans, the cursor then walks round to the next
// free record, and once none is free the next allocation scans again.
TEST(VorqPool, TheCursorWalksRoundAndAScanFindsFreedRecords) {
    vorqAdjust records[3] = {};
    vorqPool<vorqAdjust> pool{3, records, nullptr};
    EXPECT_EQ(vorqPoolAlloc(pool), &records[0]);
    EXPECT_EQ(pool.cursor, &records[1]);
    // Dirties a record that is still free, to show that allocation clears it: stale fields from an
    // earlier use must not reach the next owner.
    records[1].targetVol = 5.0f;
    EXPECT_EQ(vorqPoolAlloc(pool), &records[1]);
    EXPECT_EQ(records[1].targetVol, 0.0f) << "handed out cleared";
    EXPECT_EQ(records[1].flags, VORQ_POOL_IN_USE);
    // Record 0 is freed while the cursor stands on record 2. The next allocation still takes the
    // cursor's record, so freeing a record does not make it the next one handed out while others
    // are free.
    vorqPoolFree(&records[0]);
    EXPECT_EQ(vorqPoolAlloc(pool), &records[2]) << "the cursor's record";
    EXPECT_EQ(pool.cursor, &records[0]) << "wrapped to the freed one";
    EXPECT_EQ(vorqPoolAlloc(pool), &records[0]);
    EXPECT_EQ(pool.cursor, nullptr) << "came round: none left";
    EXPECT_EQ(vorqPoolAlloc(pool), nullptr);
    vorqPoolFree(&records[1]);
    EXPECT_EQ(vorqPoolAlloc(pool), &records[1]) << "found by a scan";
}

TEST_F(Vorq, TheKitStartsOnceInOrderAndAThirdSystemIsRefused) {
    // The order matters: auxiliary memory and the audio interface come up before the kit, and the
    // library's callback is registered after the kit's so that it ends up in front. sndInit is
    // given 65, one more than the system's 64 voices.
    const std::vector<std::string> start = {
        "ARInit(2)",          "ARQInit()",
        "AIInit(NULL)",       "sndSetHooks()",
        "sndInit(65,0,65,1,1,0)",
        "AIRegisterDMACallback()", // the kit's own handler
        "AIRegisterDMACallback()", // the library's wrapper in front of it
        "sndOutputMode(2)",   "sndVolume(120,0,252)",
        "sndVolume(120,0,255)", "sndMasterVolume(120,0,1,1)"};
    EXPECT_EQ(calls, start);
    // rfind with position 0 can match only at the start, so this is a prefix test, and whatever
    // the log says after these two lines is left open.
    EXPECT_EQ(init_messages.rfind("DEFAULT Init: FLAGS=1, Tracks=3\nDEFAULT SysInit: FLAGS=0, Voices 0-64\n", 0), 0u)
        << init_messages;
    EXPECT_EQ(vorqInitialized, 1u);
    ASSERT_NE(MusyXDMAStack, nullptr);
    EXPECT_EQ(*MusyXDMAStack, VORQ_DMA_STACK_GUARD);
    // 65532 is 64 KiB less one 4-byte word. The guard sits at the lowest address and the stack
    // grows down towards it, so an overrun hits the guard first.
    EXPECT_EQ(MusyXDMAStackEnd, reinterpret_cast<u8*>(MusyXDMAStack) + 65532);
    // Registering returns the callback that was installed, and this is how the test reads it. The
    // wrapper has to be put back afterwards, or the audio interrupt would no longer reach the
    // kit's mixing.
    const AIDCallback installed = AIRegisterDMACallback(nullptr);
    EXPECT_EQ(installed, &vorqMusyXDMAWrapperCallback);
    AIRegisterDMACallback(installed);
    EXPECT_NE(MusyXDMACallback, nullptr);

    EXPECT_EQ(msi->firstFreeTrack, 3);
    EXPECT_EQ(msi->flags & VORQ_SYSTEM_DB, 0) << "the game's volumes are linear";
    // These are the neutral values: a volume and a pitch of 1 and a pan of 0 leave a sound as it
    // was requested.
    const f32 values[] = {msi->masterVol, msi->masterPan, msi->masterPitch,
                          msi->duckVol,   msi->duckPan,   msi->duckPitch};
    const f32 expected[] = {1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(values[i], expected[i]) << i;
    EXPECT_EQ(msi->sounds.count, 32u);
    EXPECT_EQ(msi->playbacks.count, 64u);
    EXPECT_EQ(msi->adjusts.count, 8u);

    calls.clear();
    testing::internal::CaptureStderr();
    vorqSystem* second = vorqInit(nullptr, nullptr);
    // The second system has taken the last of two slots, so this third request must return null
    // without disturbing the other two.
    EXPECT_EQ(vorqInit(nullptr, nullptr), nullptr);
    testing::internal::GetCapturedStderr();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, msi);
    EXPECT_TRUE(calls.empty()) << "the kit is started once";
    EXPECT_EQ(gSoundSystemCount, 2u);
    EXPECT_EQ(gSoundSystems[0], msi);
    EXPECT_EQ(gSoundSystems[1], second);

    vorqUnInit(msi);
    EXPECT_TRUE(calls.empty()) << "a system remains: the kit keeps running";
    EXPECT_EQ(gSoundSystems[0], second) << "the gap is closed";
    // msi was shut down above, so the pointer is dropped to keep later code from using it.
    msi = nullptr;
}

TEST_F(Vorq, GivenRecordsSetDecibelsAndDropReservedVoices) {
    vorqUnInit(msi);
    calls.clear();
    // The 5 sets the number of reserved tracks, so tracks 0 to 4 are kept back and 5 is the first
    // free one. Library flags of 0 mark the system VORQ_SYSTEM_DB, where the default flags of 1
    // leave it linear.
    const vorqInitRec lib = {12, 0, 5};
    const vorqSysInitRec sys = {16, 0, 4, 0, 0};
    testing::internal::CaptureStderr();
    msi = vorqInit(&lib, &sys);
    const std::string out = testing::internal::GetCapturedStderr();
    ASSERT_NE(msi, nullptr);
    EXPECT_EQ(out.rfind("Init: FLAGS=0, Tracks=5\nSysInit: FLAGS=0, Voices 4-64\n"
                        "SysInit: UNSUPPORTED 'reserved' voices, using 4=60\n",
                        0),
              0u)
        << out;
    ASSERT_GE(calls.size(), 5u);
    // Index 4 is sndInit, after the two memory calls, AIInit and sndSetHooks. Reserving 4 of the
    // 64 voices leaves 60, and the kit is given 60 + 1 = 61.
    EXPECT_EQ(calls[4], "sndInit(61,0,61,1,1,0)");
    EXPECT_EQ(msi->firstFreeTrack, 5);
    EXPECT_TRUE(msi->flags & VORQ_SYSTEM_DB);

    vorqUnInit(msi);
    calls.clear();
    // A request for 300 voices is cut so that the count handed to the kit is 255, the largest
    // value an unsigned byte holds.
    const vorqSysInitRec many = {16, 0, 0, 300, 0};
    testing::internal::CaptureStderr();
    msi = vorqInit(&lib, &many);
    testing::internal::GetCapturedStderr();
    ASSERT_NE(msi, nullptr) << "more voices than the kit counts are cut to what it can";
    ASSERT_GE(calls.size(), 5u);
    EXPECT_EQ(calls[4], "sndInit(255,0,255,1,1,0)");
}

TEST_F(Vorq, ShutDownThenStartUpWorksAndTheGuardHolds) {
    ASSERT_NE(play(), nullptr);
    audio::capture_pull(4800); // the interrupt runs the kit's mixing through the wrapper
    EXPECT_EQ(*MusyXDMAStack, VORQ_DMA_STACK_GUARD);

    calls.clear();
    testing::internal::CaptureStderr();
    vorqStopAll(msi);
    vorqUnInit(msi);
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("guard"), std::string::npos);
    // With the last system gone the callback is changed first and the kit quits after it, so the
    // interrupt cannot enter the wrapper while the kit is being taken down.
    EXPECT_EQ(calls, (std::vector<std::string>{"AIRegisterDMACallback()", "sndQuit()"}));
    EXPECT_EQ(vorqInitialized, 0u);
    EXPECT_EQ(gSoundSystemCount, 0u);
    EXPECT_EQ(MusyXDMAStack, nullptr);

    calls.clear();
    testing::internal::CaptureStderr();
    msi = vorqInit(nullptr, nullptr);
    testing::internal::GetCapturedStderr();
    ASSERT_NE(msi, nullptr);
    ASSERT_GE(calls.size(), 5u);
    EXPECT_EQ(calls[4], "sndInit(65,0,65,1,1,0)") << "the kit starts again";
    ASSERT_NE(MusyXDMAStack, nullptr);
    EXPECT_EQ(*MusyXDMAStack, VORQ_DMA_STACK_GUARD);
    // The fixture's bank belonged to the system that was shut down, so the new system needs a bank
    // of its own before play() can work.
    bank = make_bank(msi);
    EXPECT_TRUE(vorqSoundIsValid(play()));
    audio::capture_pull(4800);

    *MusyXDMAStack = 0; // something wrote past the stack's end
    vorqStopAll(msi);
    testing::internal::CaptureStderr();
    vorqUnInit(msi);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vorqUnInit: MusyX DMA Stack guard overwritten (00000000)\n");
}

TEST_F(Vorq, TheAudioInterruptMixesThroughTheWrapper) {
    // One period is 64 samples, so 3200 samples hold 50 whole periods, and at 32000 samples a
    // second the tone is 500 Hz.
    std::vector<s16> tone(3200);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = s16(12000 * std::sin(2 * M_PI * double(i) / 64));
    const content::sample_group g =
        content::write_sample_group(1, {{tone, 32000, false, true}}, {{5, 0}});
    ASSERT_TRUE(sndPushGroup(g.project.data(), 1, g.samples.data(), g.directory.data(),
                             g.pool.data()));
    // The effect is started on the kit directly, past the library. Output can then appear only if
    // the wrapper passes the interrupt on to the kit's own handler.
    ASSERT_NE(sndFXStartEx(5, 127, 63, 0), SND_ID_ERROR);
    // The output is stereo, left and right interleaved, hence two values for each of the 4800
    // frames.
    std::vector<s16> out(2 * 4800);
    audio::capture_pull(4800, out.data());
    s32 peak = 0;
    for (s16 v : out)
        peak = std::max<s32>(peak, std::abs(v));
    EXPECT_GT(peak, 1000) << "the kit's handler ran";
    EXPECT_EQ(*MusyXDMAStack, VORQ_DMA_STACK_GUARD);
}

TEST_F(Vorq, VolumesClampAndANullSystemIsRefused) {
    struct {
        // Both setters clamp to 0..1, and NaN has to be stored as 0: it would otherwise spread
        // through every volume multiplied by it.
        f32 in, stored;
    } cases[] = {{1.7f, 1.0f}, {-0.2f, 0.0f}, {0.4f, 0.4f}, {std::nanf(""), 0.0f}};
    for (auto c : cases) {
        vorqSetVol(msi, c.in);
        EXPECT_EQ(vorqGetVol(msi), c.stored) << c.in;
        EXPECT_EQ(msi->masterVol, c.stored);
        vorqSetDuckVol(msi, c.in);
        EXPECT_EQ(msi->duckVol, c.stored) << c.in;
    }
    vorqSetVol(nullptr, 0.5f);
    vorqSetDuckVol(nullptr, 0.5f);
    vorqStopAll(nullptr);
    EXPECT_EQ(vorqGetVol(nullptr), 0.0f);
    EXPECT_EQ(vorqUnInit(nullptr), 0);
    // Two refusals are kept apart here: a copy on the stack is turned away although its contents
    // are plausible, and then the real bank is turned away while it names no system.
    vorqBank orphan = *bank;
    orphan.system = nullptr;
    EXPECT_EQ(vorqBankPlayVol(&orphan, 0, -1, 1, 0, 1.0f), nullptr) << "not in the heap";
    bank->system = nullptr;
    EXPECT_EQ(vorqBankPlayVol(bank, 0, -1, 1, 0, 1.0f), nullptr) << "a bank of no system";
    bank->system = msi;
}

TEST_F(Vorq, RequestsRefusedForBadNumbersAndDuringADiscError) {
    EXPECT_EQ(vorqBankPlayVol(nullptr, 0, -1, 1, 0, 1.0f), nullptr);
    // The bank maps request numbers to entries, so the two differ: number 1 maps to -1, which is
    // no entry, and number 2 maps to entry 1. Numbers 0 to 7 exist, and both ends of the range are
    // checked.
    EXPECT_EQ(vorqBankPlayVol(bank, 1, -1, 1, 0, 1.0f), nullptr) << "no entry (-1)";
    EXPECT_EQ(vorqBankPlayVol(bank, 8, -1, 1, 0, 1.0f), nullptr) << "past the numbers";
    EXPECT_EQ(vorqBankPlayVol(bank, -1, -1, 1, 0, 1.0f), nullptr);
    EXPECT_EQ(vorqBankPlayVol(bank, 0, 64, 1, 0, 1.0f), nullptr) << "no such track";
    EXPECT_EQ(vorqBankPlayVol(bank, 0, -2, 1, 0, 1.0f), nullptr);
    // Track -1 means any track. Tracks 0 to 2 are reserved, so on an idle system the sound lands
    // on track 3. The volume is kept twice, as requested (0.5) and as the kit's byte (63).
    const vorqSoundHandle h = vorqBankPlayVol(bank, 2, -1, 1, 0, 0.5f);
    ASSERT_TRUE(vorqSoundIsValid(h));
    const vorqSound* ms = vorqSoundFromHandle(h);
    EXPECT_EQ(ms->entry, 1);
    EXPECT_EQ(ms->soundEntry, &vorqtest::kEntries[1]);
    EXPECT_EQ(ms->event, vorqtest::kProgram) << "the first run made the first event current";
    EXPECT_EQ(ms->vol, 63);
    EXPECT_EQ(ms->pan, 63);
    EXPECT_EQ(ms->pitch, 8192);
    EXPECT_EQ(ms->requestedVol, 0.5f);
    EXPECT_EQ(bank->sounds, ms);
    EXPECT_EQ(ms->bank, bank);
    EXPECT_EQ(msi->tracks[3].current, ms);
    EXPECT_TRUE(vorqSoundIsPlaying(h));

    dvd_test_set_drive_status(DVD_STATE_COVER_OPEN);
    EXPECT_EQ(vorqTick(), 10);
    EXPECT_EQ(play(), nullptr);
}

TEST_F(Vorq, The33rdSoundIsRefusedAndAFreedRecordIsTakenNext) {
    std::vector<vorqSoundHandle> handles;
    for (int i = 0; i < 32; ++i) {
        handles.push_back(play());
        ASSERT_NE(handles.back(), nullptr) << i;
    }
    EXPECT_EQ(play(), nullptr);
    vorqSound* freed = vorqSoundFromHandle(handles[9]);
    // With all 32 records taken, this leaves exactly one free, so the next request can only reuse
    // it. The handle must differ even so, or the old holder could control the new sound.
    vorqSoundStop(handles[9]);
    EXPECT_FALSE(vorqSoundIsValid(handles[9]));
    const vorqSoundHandle again = play();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(vorqSoundFromHandle(again), freed) << "the freed record";
    EXPECT_NE(again, handles[9]) << "under a handle of its own";
    EXPECT_EQ(play(), nullptr);
}

TEST_F(Vorq, AnyTrackRequestsRunOutOfSoundsBeforeTracks) {
    // 64 tracks less 3 reserved leave 61 for requests that name none, but the pool holds 32
    // sounds, so requests 32 to 60 fail.
    for (int i = 0; i < 61; ++i) {
        const vorqSoundHandle h = play();
        if (i < 32) {
            ASSERT_NE(h, nullptr) << i;
            EXPECT_EQ(msi->tracks[3 + i].current, vorqSoundFromHandle(h));
        } else {
            EXPECT_EQ(h, nullptr) << i;
        }
    }
    // Sounds 0 to 31 took tracks 3 to 34. A refused request must not leave a track claimed, so 35
    // and up stay empty.
    for (int t = 35; t < 64; ++t)
        EXPECT_EQ(msi->tracks[t].current, nullptr) << t;
    for (int t = 0; t < 3; ++t)
        EXPECT_EQ(msi->tracks[t].current, nullptr) << "reserved " << t;
}

TEST_F(Vorq, ARequestOnANamedTrackReplacesItsSoundUnlessThatOneMatters) {
    const vorqSoundHandle tune = play(0);
    ASSERT_NE(tune, nullptr);
    const vorqSoundHandle next = play(0);
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(vorqSoundIsValid(tune)) << "stopped";
    EXPECT_TRUE(vorqSoundIsValid(next));
    EXPECT_EQ(msi->tracks[0].current, vorqSoundFromHandle(next));

    const vorqSoundHandle important = play(1, 5);
    // A refusal must leave the playing sound untouched; it is stopped only when the newcomer's
    // priority is at least its own.
    EXPECT_EQ(play(1, 4), nullptr) << "lower priority";
    EXPECT_TRUE(vorqSoundIsValid(important));
    EXPECT_NE(play(1, 5), nullptr) << "the same priority replaces it";
    EXPECT_FALSE(vorqSoundIsValid(important));
}

TEST_F(Vorq, OnlyAFullPanMarksTheExtreme) {
    // The byte alone cannot tell the cases apart: -0.99 gives 0.01 x 63.5 = 0.635, stored as 0
    // just like -1.0. The mark in param carries the difference, and -2.0 is clamped to -1.0 and so
    // gets it too.
    struct {
        f32 pan;
        u8 byte;
        bool extreme;
    } cases[] = {{-1.0f, 0, true}, {-0.99f, 0, false}, {1.0f, 127, true}, {0.0f, 63, false},
                 {-2.0f, 0, true}};
    for (auto c : cases) {
        const vorqSound* ms = vorqSoundFromHandle(play(-1, 1, 1.0f, c.pan));
        ASSERT_NE(ms, nullptr) << c.pan;
        EXPECT_EQ(ms->pan, c.byte) << c.pan;
        EXPECT_EQ((ms->param & VORQ_PAN_EXTREME) != 0, c.extreme) << c.pan;
    }
}

TEST_F(Vorq, ADiscErrorPausesOnceAndResumesOnceOnTheFirstClearTick) {
    const vorqSoundHandle h = play(-1, 1, 0.8f);
    vorqSound* ms = vorqSoundFromHandle(h);
    ASSERT_EQ(ms->vol, 101);
    EXPECT_EQ(vorqTick(), 0);

    dvd_test_set_drive_status(DVD_STATE_COVER_OPEN);
    // Five ticks under the error must pause once. A second pause would save the silent volume over
    // the real one, and the sound would come back at 0.
    for (int frame = 0; frame < 5; ++frame) {
        EXPECT_EQ(vorqTick(), 10) << frame;
        EXPECT_EQ(ms->vol, 0) << frame;
        EXPECT_EQ(vorqErrorFlag, 1u);
    }
    // The disc-error screen pauses too while the tick has paused: the volumes kept are kept.
    vorqPauseAll();
    // The saved volume is the byte turned back into a fraction: 0.8 x 127 = 101.6 was stored as
    // 101, so 101 / 127 is kept, not 0.8.
    EXPECT_FLOAT_EQ(ms->savedVol, 101 / 127.0f);

    dvd_test_set_drive_status(DVD_STATE_END);
    EXPECT_EQ(vorqTick(), 0);
    EXPECT_EQ(vorqErrorFlag, 0u);
    EXPECT_EQ(ms->vol, 101) << "resumed";
    EXPECT_TRUE(vorqSoundIsValid(h));
    vorqUnPauseAll(); // the screen's own resume changes nothing more
    EXPECT_EQ(ms->vol, 101);
}

// A handle names its own sound: once that sound is gone, the handle reaches nothing, even
// though its record now plays another sound.
TEST_F(Vorq, AStaleHandleIsRefusedByEveryOperation) {
    const vorqSoundHandle old = play(-1, 1, 0.5f);
    vorqSound* record = vorqSoundFromHandle(old);
    // Takes the other 31 records, so that the one freed by the stop below is the only one the next
    // request can get.
    for (int i = 1; i < 32; ++i)
        play(-1, 1, 0.5f);
    vorqSoundStop(old);
    const vorqSoundHandle now = play(-1, 1, 0.5f); // the one free record
    ASSERT_EQ(vorqSoundFromHandle(now), record);

    EXPECT_EQ(vorqSoundIsValid(old), 0);
    EXPECT_EQ(vorqSoundIsPlaying(old), 0);
    vorqSoundSetVol(old, 1.0f);
    vorqSoundSetPitch(old, 2.0f);
    vorqSoundPause(old);
    vorqSoundStop(old);
    vorqSoundPlayAfterPrep(old);
    // These are the new sound's own values, 0.5 x 127 truncated to 63 and the neutral pitch, so
    // none of the calls through the old handle got through to the record.
    EXPECT_EQ(record->vol, 63);
    EXPECT_EQ(record->pitch, 8192);
    EXPECT_TRUE(vorqSoundIsValid(now));

    vorqSoundSetVol(now, 1.0f);
    vorqSoundSetPitch(now, 2.0f);
    EXPECT_EQ(record->vol, 127);
    EXPECT_EQ(record->pitch, 9728);
    EXPECT_EQ(record->param & (VORQ_CHANGE_VOL | VORQ_CHANGE_PITCH), 0u) << "marks cleared";
    EXPECT_EQ(record->requestedVol, 0.5f) << "the request is kept";
    vorqSoundPause(now);
    EXPECT_EQ(record->vol, 0);
    EXPECT_FLOAT_EQ(record->savedVol, 1.0f);

    EXPECT_EQ(vorqSoundIsValid(nullptr), 0);
    vorqSoundStop(nullptr);
    // An address that was never given out as a handle has to be turned away without being
    // followed.
    vorqSoundSetVol(reinterpret_cast<vorqSoundHandle>(std::uintptr_t(0x40)), 1.0f);
}

TEST_F(Vorq, StoppingKeysOffBothVoicesOfAPairAndFreesThePlaybacks) {
    static const vorqSample pair = {VORQ_SAMPLE_PAIR, 10, 11};
    static const vorqSample single = {0, 12, 0};
    const vorqSoundHandle h = play();
    vorqSound* ms = vorqSoundFromHandle(h);
    // The rows cover a pair with two voices, a sample whose voice never started, and a single
    // sample with a stray second voice. Voice 5 must not be keyed off, because that sample is not
    // marked as a pair.
    struct {
        const vorqSample* sample;
        SND_VOICEID voice, voice2;
    } rows[] = {{&pair, 7, 9}, {&single, SND_ID_ERROR, SND_ID_ERROR}, {&single, 4, 5}};
    std::vector<vorqPlayback*> taken;
    for (auto r : rows) {
        vorqPlayback* mp = vorqPoolAlloc(msi->playbacks);
        mp->sound = ms;
        mp->sample = r.sample;
        mp->voice = r.voice;
        mp->voice2 = r.voice2;
        mp->next = ms->playbacks;
        if (mp->next) mp->next->prev = mp;
        ms->playbacks = mp;
        taken.push_back(mp);
    }
    // The preloaded playback hangs off its own field and not off the list, so the stop has to free
    // it separately or the record would be lost to the pool.
    vorqPlayback* preloaded = vorqPoolAlloc(msi->playbacks);
    preloaded->voice = SND_ID_ERROR;
    ms->preloaded = preloaded;

    calls.clear();
    vorqSoundStop(h);
    EXPECT_EQ(calls, (std::vector<std::string>{"sndFXKeyOff(4)", "sndFXKeyOff(7)", "sndFXKeyOff(9)"}))
        << "newest playback first; no voice is not keyed off; one voice of a single sample";
    for (vorqPlayback* mp : taken)
        EXPECT_EQ(mp->flags & VORQ_POOL_IN_USE, 0);
    EXPECT_EQ(preloaded->flags & VORQ_POOL_IN_USE, 0);
    EXPECT_EQ(ms->playbacks, nullptr);
    EXPECT_EQ(ms->preloaded, nullptr);
    EXPECT_EQ(msi->tracks[3].current, nullptr);
    EXPECT_EQ(bank->sounds, nullptr);
    EXPECT_EQ(ms->inUse & VORQ_POOL_IN_USE, 0);
}

TEST_F(Vorq, SoundsLeaveTheBankListAndTheWaitingChainsWhole) {
    vorqSound* a = vorqSoundFromHandle(play());
    vorqSound* b = vorqSoundFromHandle(play());
    vorqSound* c = vorqSoundFromHandle(play());
    ASSERT_EQ(bank->sounds, c);
    vorqMsStop(b);
    EXPECT_EQ(c->next, a);
    EXPECT_EQ(a->prev, c);

    // Nothing queues sounds on a track yet: build a chain a, c on track 9 by hand.
    vorqTrack& t = msi->tracks[9];
    // Each sound gives up the track it was started on and is pointed at track 9, so that stopping
    // it later looks for it in that track's waiting chain.
    for (vorqSound* ms : {a, c}) {
        ms->track->current = nullptr;
        ms->track = &t;
    }
    t.current = vorqSoundFromHandle(play(9));
    t.firstWaiting = a;
    a->nextWaiting = c;
    t.lastWaiting = c;
    vorqMsStop(c);
    EXPECT_EQ(t.firstWaiting, a);
    EXPECT_EQ(a->nextWaiting, nullptr);
    EXPECT_EQ(t.lastWaiting, a) << "the chain's end moved back";

    // Once the track is free, the update makes the first waiting sound current and runs it.
    vorqMsStop(t.current);
    // Puts the sound back to its state before a first run. The event set below can then come only
    // from the update.
    a->event = nullptr;
    a->begun = 0; // as if it had never run
    a->flags |= VORQ_SOUND_PREPARED | VORQ_SOUND_PROCESSING;
    EXPECT_EQ(vorqTick(), 0);
    EXPECT_EQ(t.current, a);
    EXPECT_EQ(t.firstWaiting, nullptr);
    EXPECT_EQ(t.lastWaiting, nullptr);
    EXPECT_FALSE(a->flags & VORQ_SOUND_PREPARED);
    EXPECT_EQ(a->event, vorqtest::kProgram);
}

TEST_F(Vorq, TheUpdateStopsEndedSoundsAndStopsAtARecordOutsideThePool) {
    const vorqSoundHandle ended = play();
    const vorqSoundHandle held = play();
    vorqSoundFromHandle(ended)->flags |= VORQ_SOUND_ENDED;
    EXPECT_EQ(vorqTick(), 0);
    EXPECT_FALSE(vorqSoundIsValid(ended));
    EXPECT_TRUE(vorqSoundIsValid(held));

    // A damaged list: the bank's first sound is not a record of the pool.
    vorqSound stray{};
    stray.next = bank->sounds;
    bank->sounds = &stray;
    vorqSoundFromHandle(held)->flags |= VORQ_SOUND_ENDED;
    testing::internal::CaptureStderr();
    EXPECT_EQ(vorqTick(), 0);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("Bad ms pointer: "), std::string::npos) << out;
    EXPECT_NE(out.find(" pool range "), std::string::npos);
    EXPECT_NE(out.find("vorqUpdateThread ms pointer out of bounds "), std::string::npos);
    EXPECT_TRUE(vorqSoundIsValid(held)) << "the update ended before it";
    // The first line of output is the error message and the dump starts on the line after it; this
    // cuts out that one line.
    const size_t first_dump = out.find('\n') + 1;
    const std::string line = out.substr(first_dump, out.find('\n', first_dump) - first_dump);
    EXPECT_EQ(std::count(line.begin(), line.end(), ' '), 6) << "six words a line: " << line;
    // Unlinks the stray record before it goes out of scope; the bank's list would otherwise lead
    // into dead stack memory.
    bank->sounds = stray.next;
}

TEST_F(Vorq, StopAllEndsEverySoundOfTheSystemOnly) {
    vorqUnInit(msi);
    testing::internal::CaptureStderr();
    msi = vorqInit(nullptr, nullptr);
    vorqSystem* other = vorqInit(nullptr, nullptr);
    testing::internal::GetCapturedStderr();
    bank = make_bank(msi);
    // Two banks on one system and one on the other: the stop has to cross banks but not systems.
    vorqBank* second_bank = make_bank(msi);
    vorqBank* other_bank = make_bank(other);
    const vorqSoundHandle a = play(), b = vorqBankPlayVol(second_bank, 0, -1, 1, 0, 1.0f),
                          c = vorqBankPlayVol(other_bank, 0, -1, 1, 0, 1.0f);
    ASSERT_TRUE(vorqSoundIsValid(c));
    vorqStopAll(msi);
    EXPECT_FALSE(vorqSoundIsValid(a));
    EXPECT_FALSE(vorqSoundIsValid(b));
    EXPECT_TRUE(vorqSoundIsValid(c));
    EXPECT_EQ(bank->sounds, nullptr);
    EXPECT_EQ(second_bank->sounds, nullptr);
}

TEST_F(Vorq, APreparedSoundWaitsForItsStart) {
    const vorqSoundHandle h = vorqBankPlayVolPanPitch(bank, 0, -1, 1, VORQ_PLAY_PREPARE, 1.0f,
                                                      0.0f, 1.0f);
    vorqSound* ms = vorqSoundFromHandle(h);
    ASSERT_NE(ms, nullptr);
    EXPECT_TRUE(vorqSoundIsValid(h)) << "prepared counts as valid";
    EXPECT_FALSE(vorqSoundIsPlaying(h));
    EXPECT_EQ(ms->flags, VORQ_SOUND_ACTIVE | VORQ_SOUND_PREPARED);
    // A tick must not start a prepared sound. It holds its record and track, with no current
    // event, until vorqSoundPlayAfterPrep releases it.
    vorqTick();
    EXPECT_EQ(ms->event, nullptr) << "not run while prepared";
    vorqSoundPlayAfterPrep(h);
    EXPECT_TRUE(vorqSoundIsPlaying(h));
}

} // namespace
