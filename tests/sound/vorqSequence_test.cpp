/*
 * Runs small event programs through the library on a simulated clock and checks when their events
 * fire and what they leave behind. A program is written into a bank and requested; the events
 * already due run on the request itself, and the rest fire from vorqTick as frames pass. An
 * event's time is a wait after the event before it, and it counts as due 40 ms early. Several
 * tests count records in use afterwards, since playbacks and ramps come from small shared pools
 * and must go back when a sample, ramp or sound ends.
 */
#include "sound/vorqSequence.h"

#include <set>

#include "BankFixture.h"
#include "sound/vorqBankFile.h"

namespace {

using content::bank_event;
using vorqtest::BankTest;
using vorqtest::ev;
using vorqtest::kField;

// The meaning of the three values depends on the event's kind. A loop end takes its repeat count
// from value1, a ramp takes its duration in milliseconds from value2, and param carries the flags.
// The event is taken by value, so the caller's copy is unchanged.
bank_event with(bank_event e, u32 param, u32 value1 = 0, u32 value2 = 0) {
    e.param = param;
    e.value1 = value1;
    e.value2 = value2;
    return e;
}

OSTime since(OSTime t0) {
    return OSGetTime() - t0;
}

TEST_F(BankTest, ASampleStartsAtTheRequestAndTheSoundEnds460To500MsLater) {
    const OSTime t0 = OSGetTime();
    vorqSound* ms = play_program({{ev(1), ev(7, 0, 500)}});
    ASSERT_NE(ms, nullptr);
    const vorqSoundHandle h = vorqSoundHandleOf(ms);
    ASSERT_NE(ms->playbacks, nullptr) << "started on the request";
    EXPECT_NE(sndFXCheck(ms->playbacks->voice), SND_ID_ERROR);
    // The two-second limit keeps a sound that never ends from hanging the test. The end is due at
    // 500 - 40 = 460 ms and is seen by the first frame after that, the 28th at about 466.7 ms.
    while (vorqSoundIsValid(h) && since(t0) < OSSecondsToTicks(2))
        frame();
    const s64 ended = OSTicksToMilliseconds(since(t0));
    EXPECT_GE(ended, 460);
    EXPECT_LE(ended, 500);
    EXPECT_EQ(playbacks_in_use(msi), 0u) << "its playback went back with it";
    EXPECT_EQ(count_calls("sndFXKeyOff("), 1u);
}

TEST_F(BankTest, AnEventDueWithin40MsFiresAtOnce) {
    vorqSound* ms = play_program({{ev(1, 0, 30), ev(7, 0, 10000)}});
    ASSERT_NE(ms, nullptr);
    EXPECT_NE(ms->playbacks, nullptr);
    // The sound now waits on event 1: 30 ms is inside the 40 ms lead, so event 0 has run, while
    // the 10000 ms wait is not.
    EXPECT_EQ(ms->event, &loadedBank->entries[0].events[1]);
}

TEST_F(BankTest, LoopsRunTheirBodyCountPlusOneTimesAndCountZeroUntilStopped) {
    // Body: start the tone, stop it 50 ms later; the loop end comes 50 ms after that.
    const std::vector<bank_event> body = {ev(5), ev(1), ev(8, 0, 50)};
    auto program = [&](u32 count) {
        std::vector<bank_event> p = body;
        p.push_back(with(ev(6, 0, 50), 0, count));
        p.push_back(ev(7, 0, 100));
        return p;
    };
    write("t", tone_bank({program(2), program(0)}));
    loadedBank = load("/sndsgc/t.msb");
    ASSERT_NE(loadedBank, nullptr);
    const vorqSoundHandle twice = vorqBankPlayVol(loadedBank, 0, -1, 1, 0, 1.0f);
    for (int i = 0; i < 60; ++i)
        frame();
    EXPECT_FALSE(vorqSoundIsValid(twice));
    EXPECT_EQ(count_calls("sndFXKeyOff("), 3u) << "count 2 plays the body three times";

    calls.clear();
    const vorqSoundHandle forever = vorqBankPlayVol(loadedBank, 1, -1, 1, 0, 1.0f);
    // A 50 ms wait is met once 50 - 40 = 10 ms have passed, so at the next frame of about 16.7 ms.
    // A pass has two such waits and takes two frames, which is how 600 frames give 300 passes.
    for (int i = 0; i < 600; ++i) { // 10 s: 300 passes, more than the pool's 64 playbacks
        frame();
        audio::capture_pull(vorqtest::kFieldFrames); // the kit lets go of the voices keyed off
    }
    EXPECT_TRUE(vorqSoundIsPlaying(forever));
    EXPECT_GE(count_calls("sndFXKeyOff("), 290u);
    EXPECT_LE(playbacks_in_use(msi), 1u);
    vorqSoundStop(forever);
    EXPECT_FALSE(vorqSoundIsValid(forever));
}

TEST_F(BankTest, PlaybacksWhoseSamplesPlayedOutGiveTheirRecordBack) {
    // A 10 ms one-shot started every 50 ms for ever: without giving the records back, the
    // 65th start would find the pool empty and end the sound.
    write("t", tone_bank({{ev(5), ev(1), with(ev(6, 0, 50), 0, 0), ev(7)}}, 20, 2000, false, 320));
    loadedBank = load("/sndsgc/t.msb");
    ASSERT_NE(loadedBank, nullptr);
    const vorqSoundHandle h = vorqBankPlayVol(loadedBank, 0, -1, 1, 0, 1.0f);
    for (int i = 0; i < 300; ++i) {
        frame();
        // Pulling a field of audio lets the kit play the short sample out. Without it the voices
        // would stay active and their playback records could not be given back.
        audio::capture_pull(vorqtest::kFieldFrames);
    }
    EXPECT_TRUE(vorqSoundIsPlaying(h));
    EXPECT_LE(playbacks_in_use(msi), 2u);
}

TEST_F(BankTest, ADuckRampOfNoDurationSetsTheDuckValuesAtTheNextUpdate) {
    bank_event duck = with(ev(2), VORQ_EV_RAMP_DUCK);
    // The event holds kit bytes and the system holds floats: pan 127 becomes 1.0 and pitch 4096 /
    // 8192 becomes 0.5.
    duck.vol = 0;
    duck.pan = 127;
    duck.pitch = 4096;
    vorqSound* ms = play_program({{duck, ev(7, 0, 10000)}});
    ASSERT_NE(ms, nullptr);
    EXPECT_EQ(msi->duckVol, 1.0f) << "the system's ramps run before its sounds, at the update";
    ASSERT_NE(msi->ramps, nullptr);
    frame();
    EXPECT_EQ(msi->duckVol, 0.0f);
    EXPECT_EQ(msi->duckPan, 1.0f);
    EXPECT_EQ(msi->duckPitch, 0.5f);
    EXPECT_EQ(msi->ramps, nullptr) << "finished and freed";
    EXPECT_EQ(msi->masterVol, 1.0f);
}

TEST_F(BankTest, AMasterRampMovesTheMasterValuesOverItsDuration) {
    bank_event master = with(ev(2), VORQ_EV_RAMP_MASTER, 0, 1000);
    master.vol = 0;
    ASSERT_NE(play_program({{master, ev(7, 0, 10000)}}), nullptr);
    // The clock is moved by hand instead of by frames so that the tick falls exactly halfway: 1 +
    // 0.5 x (0 - 1) = 0.5.
    OSClockAdvance(OSMillisecondsToTicks(500));
    vorqTick();
    EXPECT_NEAR(msi->masterVol, 0.5f, 0.01f);
    OSClockAdvance(OSMillisecondsToTicks(500));
    vorqTick();
    EXPECT_EQ(msi->masterVol, 0.0f);
    EXPECT_EQ(msi->ramps, nullptr);
}

TEST_F(BankTest, ASoundRampPassesItsMidpointAndReachesTheKit) {
    bank_event down = with(ev(2, 0), 0, 0, 1000); // ramps the playback of event 0's sample
    down.vol = 0;
    vorqSound* ms = play_program({{ev(1), down, ev(7, 0, 10000)}});
    ASSERT_NE(ms, nullptr);
    ASSERT_NE(ms->ramps, nullptr);
    EXPECT_EQ(ms->vol, 127);
    const SND_VOICEID voice = ms->playbacks->voice;
    OSClockAdvance(OSMillisecondsToTicks(500));
    vorqTick();
    EXPECT_EQ(ms->vol, 63) << "127 + 0.5 x (0 - 127), truncated";
    // The kit hears the sound's volume scaled by the event's: 63 x 127 / 127 = 63.
    EXPECT_EQ(snd::find_voice(voice)->volume, vorqMusyXScale(63, 127));
    // 500 + 600 = 1100 ms overshoots the 1000 ms ramp, so the value has to stop at the target and
    // not run on below 0.
    OSClockAdvance(OSMillisecondsToTicks(600));
    vorqTick();
    EXPECT_EQ(ms->vol, 0);
    EXPECT_EQ(ms->ramps, nullptr);

    // A sound stopped mid-ramp gives its ramp back.
    ASSERT_NE(vorqSoundFromHandle(vorqBankPlayVol(loadedBank, 0, -1, 1, 0, 1.0f))->ramps, nullptr);
    vorqStopAll(msi);
    for (u32 i = 0; i < msi->adjusts.count; ++i)
        EXPECT_FALSE(msi->adjusts.base[i].flags & VORQ_POOL_IN_USE) << i;

    // A ramp naming an event that starts no sample, or one past the program, is skipped.
    vorqStopAll(msi);
    // The ramp names event 2, which is the end of the program and starts no sample, so there is no
    // playback for it to act on.
    vorqSound* other = play_program({{ev(1), with(ev(2, 2), 0, 0, 100), ev(7, 0, 10000)}});
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->ramps, nullptr);
}

TEST_F(BankTest, DuckablePlaybacksFallSilentWithTheDuckVolumeAndPlainOnesDoNot) {
    write("t", tone_bank({{with(ev(1), VORQ_EV_DUCKABLE), ev(7, 0, 10000)}, {ev(1), ev(7, 0, 10000)}}));
    loadedBank = load("/sndsgc/t.msb");
    ASSERT_NE(loadedBank, nullptr);
    vorqSound* ducked = vorqSoundFromHandle(vorqBankPlayVol(loadedBank, 0, -1, 1, 0, 1.0f));
    vorqSound* plain = vorqSoundFromHandle(vorqBankPlayVol(loadedBank, 1, -1, 1, 0, 1.0f));
    ASSERT_TRUE(ducked && plain);
    EXPECT_TRUE(ducked->playbacks->flags & VORQ_PLAYBACK_DUCKABLE);
    // Setting the duck volume changes the system's value alone; the tick below carries it to the
    // voices already playing.
    vorqSetDuckVol(msi, 0.0f);
    vorqTick();
    EXPECT_EQ(snd::find_voice(ducked->playbacks->voice)->volume, 0);
    EXPECT_EQ(snd::find_voice(plain->playbacks->voice)->volume, 127);
}

TEST_F(BankTest, APairStartsBothVoicesAndHalfAPairIsKeyedOff) {
    kit_pair_ = content::write_sample_group(25, {vorqtest::tone(3200, true)}, {{2500, 0}, {2501, 0}});
    content::bank_desc d;
    d.group = 25;
    // The group holds effects 2500 and 2501 but not 2999, so the second pair can start only its
    // first half.
    d.samples = {{VORQ_SAMPLE_PAIR, 2500, 2501}, {VORQ_SAMPLE_PAIR, 2500, 2999}};
    d.entry_map = {0, 1};
    d.programs = {{ev(1, 0), ev(8, 0, 100), ev(7, 0, 10000)}, {ev(1, 1), ev(7, 0, 10000)}};
    d.kit = &kit_pair_;
    write("p", content::write_bank(d));
    vorqBank* b = load("/sndsgc/p.msb");
    ASSERT_NE(b, nullptr);
    vorqSound* ms = vorqSoundFromHandle(vorqBankPlayVol(b, 0, -1, 1, 0, 1.0f));
    ASSERT_NE(ms, nullptr);
    const vorqPlayback* mp = ms->playbacks;
    ASSERT_NE(mp, nullptr);
    EXPECT_NE(mp->voice, SND_ID_ERROR);
    EXPECT_NE(mp->voice2, SND_ID_ERROR);
    EXPECT_EQ(sndFXActiveVoices(), 2u);
    // The voice numbers are copied because the playback record goes back to the pool when the stop
    // event fires, and mp may not be read after that.
    const SND_VOICEID v1 = mp->voice, v2 = mp->voice2;
    calls.clear();
    for (int i = 0; i < 8; ++i)
        frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"sndFXKeyOff(" + std::to_string(v1) + ")",
                                               "sndFXKeyOff(" + std::to_string(v2) + ")"}))
        << "kind 8 stops both voices";
    EXPECT_EQ(ms->playbacks, nullptr);

    // The second effect of sample 1 is in no group: the first voice is keyed off at once.
    calls.clear();
    vorqSound* half = vorqSoundFromHandle(vorqBankPlayVol(b, 1, -1, 1, 0, 1.0f));
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(count_calls("sndFXKeyOff("), 1u);
    EXPECT_EQ(half->playbacks, nullptr) << "marked finished and freed";
    EXPECT_EQ(sndFXActiveVoices(), 0u);
}

TEST_F(BankTest, KindFourRunsItsEntryAsASoundOfTheSameBank) {
    vorqSound* ms = play_program({{ev(4, 1), ev(7, 0, 100)}, {ev(1), ev(7, 0, 300)}});
    ASSERT_NE(ms, nullptr);
    ASSERT_NE(loadedBank->sounds, ms) << "the new sound is at the head of the bank's list";
    vorqSound* sib = loadedBank->sounds;
    EXPECT_EQ(sib->next, ms);
    EXPECT_EQ(sib->entry, 1);
    EXPECT_NE(sib->playbacks, nullptr) << "run at once, as a request is";
    const vorqSoundHandle hs = vorqSoundHandleOf(sib), hm = vorqSoundHandleOf(ms);
    // The parent's end is due at 100 - 40 = 60 ms and the child's at 300 - 40 = 260 ms. Nine
    // frames reach 150 ms, between the two, and twelve more reach 350 ms, past both.
    for (int i = 0; i < 9; ++i)
        frame();
    EXPECT_FALSE(vorqSoundIsValid(hm));
    EXPECT_TRUE(vorqSoundIsPlaying(hs));
    for (int i = 0; i < 12; ++i)
        frame();
    EXPECT_FALSE(vorqSoundIsValid(hs)) << "ended and freed by the update";
    EXPECT_EQ(loadedBank->sounds, nullptr);
    EXPECT_EQ(playbacks_in_use(msi), 0u);
}

TEST_F(BankTest, ALoopWithoutWaitingRunsAtMost64EventsAnUpdate) {
    vorqSound* ms = nullptr;
    testing::internal::CaptureStderr();
    // A loop that repeats for ever with no wait in it would hold a single update for good. The cap
    // hands control back after 64 events, and the sound carries on in the next update.
    ms = play_program({{ev(5), ev(0), with(ev(6), 0, 0), ev(7)}});
    frame();
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_NE(ms, nullptr);
    EXPECT_EQ(said,
              "vorqSoundProcess: sound entry 0 runs more than 64 events at once; the rest wait "
              "for the next update\n")
        << "reported once";
    EXPECT_TRUE(vorqSoundIsPlaying(vorqSoundHandleOf(ms)));
    // The program has no end it can reach, so the test has to stop the sound itself.
    vorqMsStop(ms);
}

TEST_F(BankTest, TheTimelineStandsStillDuringADiscError) {
    const OSTime t0 = OSGetTime();
    vorqSound* ms = play_program({{ev(1), ev(7, 0, 500)}});
    ASSERT_NE(ms, nullptr);
    const vorqSoundHandle h = vorqSoundHandleOf(ms);
    for (int i = 0; i < 10; ++i)
        frame();
    dvd_test_set_drive_status(DVD_STATE_COVER_OPEN);
    // 60 frames are one second of error, which is the 1000 ms taken off below.
    for (int i = 0; i < 60; ++i)
        frame();
    clear_disc_error();
    while (vorqSoundIsValid(h) && since(t0) < OSSecondsToTicks(5))
        frame();
    // The second of the error is not counted: the end comes 460 to 500 ms of running after the
    // request, and the error's own frames after that.
    const s64 ended = OSTicksToMilliseconds(since(t0)) - 1000;
    // 17 ms is one frame rounded up, as the error is noticed and cleared only at ticks.
    EXPECT_GE(ended, 460 - 17);
    EXPECT_LE(ended, 500);
}

// A tone at pan 0, then 500 ms later at pan 127, from a request at the far left (its pan marks
// the extreme, so only the side the pan leans to plays).
TEST_F(BankTest, TheToneIsHeardLeftThenRightEachWithinAFieldOfItsTime) {
    bank_event left = ev(1), right = ev(1);
    left.pan = 0;
    right.pan = 127;
    vorqSound* ms = play_program({{left, ev(8, 0, 500), right, ev(7, 0, 10000)}}, 0, -1.0f);
    ASSERT_NE(ms, nullptr);
    std::vector<s16> out(2 * vorqtest::kFieldFrames);
    int right_from = -1, left_until = -1;
    for (int f = 0; f < 45; ++f) {
        // Audio is pulled before the frame's update runs, so field 28 is the first one heard after
        // 28 updates, at 28 x 16.67 = 466.7 ms.
        audio::capture_pull(vorqtest::kFieldFrames, out.data());
        double l = 0, r = 0;
        for (u32 i = 0; i < vorqtest::kFieldFrames; ++i) {
            // Sums the absolute values of each side, divided below by the frame count. The mean
            // size tells sound from silence without depending on the phase of the tone.
            l += std::abs(out[2 * i]);
            r += std::abs(out[2 * i + 1]);
        }
        l /= vorqtest::kFieldFrames;
        r /= vorqtest::kFieldFrames;
        if (l > 1000) left_until = f;
        if (r > 1000 && right_from < 0) right_from = f;
        // Fields 27 to 29 are left unchecked here because the change from left to right falls
        // among them.
        if (f < 27) {
            EXPECT_LT(r, 1) << "field " << f << ": the left only";
        }
        if (f > 29) {
            EXPECT_LT(l, 1) << "field " << f << ": the right only";
        }
        frame();
    }
    // The change fires in the first update at or after 460 ms: field 28 (466.7 ms).
    EXPECT_EQ(right_from, 28);
    EXPECT_GE(left_until, 27);
    EXPECT_LE(left_until, 28);
}

} // namespace

namespace {

TEST_F(BankTest, WithNoPlaybackFreeTheSoundEndsAndWithNoRampFreeTheRampIsSkipped) {
    write("t", tone_bank({{ev(1), ev(7, 0, 10000)}, {with(ev(2), VORQ_EV_RAMP_DUCK), ev(7, 0, 10000)}}));
    loadedBank = load("/sndsgc/t.msb");
    ASSERT_NE(loadedBank, nullptr);
    std::vector<vorqPlayback*> taken;
    // Empties both pools, so that the requests below meet a null from each allocation.
    while (vorqPlayback* mp = vorqPoolAlloc(msi->playbacks))
        taken.push_back(mp);
    std::vector<vorqAdjust*> ramps;
    while (vorqAdjust* ma = vorqPoolAlloc(msi->adjusts))
        ramps.push_back(ma);
    const vorqSoundHandle h = vorqBankPlayVol(loadedBank, 0, -1, 1, 0, 1.0f);
    // The request still returns a handle when no playback can be had. The sound is only marked as
    // ended, and the next update frees it.
    EXPECT_TRUE(vorqSoundFromHandle(h)->flags & VORQ_SOUND_ENDED);
    const vorqSoundHandle r = vorqBankPlayVol(loadedBank, 1, -1, 1, 0, 1.0f);
    EXPECT_EQ(msi->ramps, nullptr);
    EXPECT_TRUE(vorqSoundIsPlaying(r)) << "the ramp is skipped, the sound goes on";
    frame();
    EXPECT_FALSE(vorqSoundIsValid(h)) << "the update stopped it";
    // The test holds these records itself and no sound refers to them, so it must give them back.
    for (vorqPlayback* mp : taken)
        vorqPoolFree(mp);
    for (vorqAdjust* ma : ramps)
        vorqPoolFree(ma);

    testing::internal::CaptureStderr();
    // A zeroed sound has no system, so there is no pool to take from or return to. Both calls must
    // report that and return without following a null pointer.
    vorqSound orphan{};
    EXPECT_EQ(vorqPlaybackPoolAlloc(&orphan), nullptr);
    vorqPlaybackPoolFree(nullptr, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vorqPlaybackPoolAlloc: NULL msi\n"
              "vorqPlaybackPoolFree: NULL pointer!  msi=00000000 mp=00000000\n");
}

} // namespace
