/*
 * Plays two known samples through the effect calls and judges the result from the captured stereo
 * output. Level is compared with the tone's own RMS and pitch is counted from zero crossings, so
 * volume, pan and pitch bend are checked by what is heard. The other tests follow voice ids
 * through their life: the voice limit, key-off, slot reuse, a sample's natural end and the removal
 * of a group. Many changes ramp or fade, so the tests pull 480 frames before they measure or
 * count.
 */
#include "platform/soundkit/SndFX.h"

#include <gtest/gtest.h>

#include "KitFixture.h"

namespace {

using kittest::frequency;
using kittest::rms;
using kittest::sine;

constexpr u16 kTone = 10;    // 1000 Hz at 48 kHz, looping, amplitude 16000
constexpr u16 kOneShot = 11; // 480 samples
constexpr double kToneRms = 16000.0 / M_SQRT2;

class SndFX : public kittest::KitFixture {
  protected:
    void SetUp() override {
        // The base fixture has to start the kit first, since push hands the group to a running
        // kit.
        KitFixture::SetUp();
        // 4800 samples are 100 whole periods of 48, so a loop over all of them has no jump that
        // would disturb the level or the crossing count.
        content::group_sample tone{sine(4800, 48, 16000), 48000, false, true, 0, 0};
        content::group_sample shot{sine(480, 48, 8000), 48000, true};
        push(1, {tone, shot}, {{kTone, 0}, {kOneShot, 1}});
    }
};

TEST_F(SndFX, PlaysAtTheRequestedVolumePanAndPitch) {
    struct Case {
        const char* name;
        u8 start_pan;
        int volume; // controller 7, -1 none
        int pan;    // controller 10, -1 none
        int pitch;  // controller 128 (14-bit), -1 none
        int hard;   // controller 131, -1 none
        double left, right, hz;
    };
    // Centre gives 0.7071 on each side, which keeps the summed power at 1. Pitch bend rests at
    // 8192 and moves 128 steps per semitone: 1536 is 12 semitones, and 896 is 7, so 1000 Hz
    // becomes 1000 * 2^(7/12) = 1498.3 Hz.
    const Case cases[] = {
        {"centre", 63, -1, -1, -1, -1, 0.7071, 0.7071, 1000},
        {"full left", 0, -1, -1, -1, -1, 1.0, 0.0, 1000},
        {"full right", 127, -1, -1, -1, -1, 0.0, 1.0, 1000},
        {"half volume", 0, 64, -1, -1, -1, 64 / 127.0, 0.0, 1000},
        {"silent", 63, 0, -1, -1, -1, 0.0, 0.0, 0},
        {"panned by controller", 63, -1, 127, -1, -1, 0.0, 1.0, 1000},
        {"hard pan snaps to its side", 40, -1, -1, -1, 127, 1.0, 0.0, 1000},
        {"an octave up", 0, -1, -1, 8192 + 1536, -1, 1.0, 0.0, 2000},
        {"an octave down", 0, -1, -1, 8192 - 1536, -1, 1.0, 0.0, 500},
        {"a fifth up", 0, -1, -1, 8192 + 896, -1, 1.0, 0.0, 1498.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SND_VOICEID v = sndFXStartEx(kTone, 127, c.start_pan, 0);
        ASSERT_NE(v, SND_ID_ERROR);
        // The test is for 0 or more, not for nonzero, because the "silent" row really sends volume
        // 0.
        if (c.volume >= 0) {
            EXPECT_TRUE(sndFXCtrl(v, SND_CTRL_VOLUME, u8(c.volume)));
        }
        if (c.pan >= 0) {
            EXPECT_TRUE(sndFXCtrl(v, SND_CTRL_PAN, u8(c.pan)));
        }
        if (c.pitch >= 0) {
            EXPECT_TRUE(sndFXCtrl14(v, SND_CTRL_PITCHBEND, u16(c.pitch)));
        }
        if (c.hard >= 0) {
            EXPECT_TRUE(sndFXCtrl(v, SND_CTRL_HARDPAN, u8(c.hard)));
        }
        pull(480); // past the ramp of any change
        // One full second at 48 kHz, so the number of crossings is the frequency in Hz.
        const std::vector<s16> out = pull(48000);
        EXPECT_NEAR(rms(out, 0) / kToneRms, c.left, 0.01);
        EXPECT_NEAR(rms(out, 1) / kToneRms, c.right, 0.01);
        // Crossings are counted on a side that sounds; the silent row has none to count and is
        // skipped.
        if (c.hz > 0) {
            EXPECT_NEAR(frequency(out, c.left > 0 ? 0 : 1, 48000), c.hz, 2.0);
        }
        EXPECT_TRUE(sndFXKeyOff(v));
        // Lets the fade finish, or the old voice would be mixed into the next case.
        pull(480);
    }
}

TEST_F(SndFX, KitVolumesAndMonoScaleEveryVoice) {
    const SND_VOICEID v = sndFXStartEx(kTone, 127, 0, 0);
    ASSERT_NE(v, SND_ID_ERROR);
    sndVolume(120, 0, SND_VOLGROUP_EFFECTS);
    sndMasterVolume(120, 0, 1, 1);
    pull(480);
    // The two volumes multiply: 120 / 127 is 0.945, and its square is about 0.893.
    EXPECT_NEAR(rms(pull(4800), 0) / kToneRms, (120 / 127.0) * (120 / 127.0), 0.01);
    sndOutputMode(SND_OUTPUTMODE_MONO);
    pull(480);
    const std::vector<s16> mono = pull(4800);
    for (size_t i = 0; i < mono.size(); i += 2)
        ASSERT_EQ(mono[i], mono[i + 1]);
    EXPECT_GT(rms(mono, 1), 0.5 * kToneRms);
    // A volume move over time arrives at its end, not before.
    sndOutputMode(SND_OUTPUTMODE_STEREO);
    sndMasterVolume(127, 0, 1, 1);
    // The first 4800 frames cover 100 ms, early in the move, so the tone must still be clearly
    // heard. The last measurement starts after 28800 frames, or 600 ms, and must be exactly zero.
    sndVolume(0, 500, SND_VOLGROUP_EFFECTS);
    EXPECT_GT(rms(pull(4800), 0), 0.3 * kToneRms);
    pull(24000);
    EXPECT_EQ(rms(pull(4800), 0), 0.0);
}

TEST_F(SndFX, VoicesPastTheCountAreRefusedAndDroppedOnesReported) {
    std::vector<SND_VOICEID> voices;
    for (int i = 0; i < 65; ++i) {
        voices.push_back(sndFXStartEx(kTone, 127, 63, 0));
        ASSERT_NE(voices.back(), SND_ID_ERROR) << i;
    }
    // The kit was started with 65 voices, and one more is refused rather than taking the place of
    // a playing one.
    EXPECT_EQ(sndFXStartEx(kTone, 127, 63, 0), SND_ID_ERROR);
    EXPECT_EQ(sndFXActiveVoices(), 65u);
    for (SND_VOICEID v : voices)
        EXPECT_EQ(sndFXCheck(v), v);

    // A key-off drops the voice at once for its owner; its slot is free after the fade.
    EXPECT_TRUE(sndFXKeyOff(voices[3]));
    EXPECT_EQ(sndFXCheck(voices[3]), SND_ID_ERROR);
    EXPECT_FALSE(sndFXKeyOff(voices[3]));
    EXPECT_FALSE(sndFXCtrl(voices[3], SND_CTRL_VOLUME, 10));
    pull(480);
    // The other 64 voices still play, so this start can only succeed in the slot that was just
    // freed.
    const SND_VOICEID again = sndFXStartEx(kTone, 127, 63, 0);
    ASSERT_NE(again, SND_ID_ERROR);
    EXPECT_NE(again, voices[3]) << "a reused slot gets a new id";
    EXPECT_EQ(sndFXCheck(voices[3]), SND_ID_ERROR);
    for (SND_VOICEID v : voices)
        sndFXKeyOff(v);
    sndFXKeyOff(again);
    pull(480);
    EXPECT_EQ(sndFXActiveVoices(), 0u);

    // A one-shot sample ends by itself.
    const SND_VOICEID shot = sndFXStartEx(kOneShot, 127, 63, 0);
    ASSERT_NE(shot, SND_ID_ERROR);
    // The sample has 480 frames: at 240 it is halfway, and after 720 in all it has run out.
    pull(240);
    EXPECT_EQ(sndFXCheck(shot), shot);
    pull(480);
    EXPECT_EQ(sndFXCheck(shot), SND_ID_ERROR);

    // Unknown effects and studios are refused.
    EXPECT_EQ(sndFXStartEx(999, 127, 63, 0), SND_ID_ERROR);
    EXPECT_EQ(sndFXStartEx(kTone, 127, 63, 1), SND_ID_ERROR);
}

TEST_F(SndFX, PoppingAGroupDropsItsVoicesAndTheNewestGroupWins) {
    // The old tone is panned left and the new one right, so each can be measured alone. The old
    // voice keeps its 1000 Hz sample even though the same effect id now finds the 2000 Hz one in
    // the newer group.
    const SND_VOICEID old_tone = sndFXStartEx(kTone, 127, 0, 0);
    push(2, {{sine(4800, 24, 16000), 48000, false, true}}, {{kTone, 0}}); // 2000 Hz
    const SND_VOICEID new_tone = sndFXStartEx(kTone, 127, 127, 0);
    pull(480);
    const std::vector<s16> both = pull(48000);
    EXPECT_NEAR(frequency(both, 0, 48000), 1000, 2);
    EXPECT_NEAR(frequency(both, 1, 48000), 2000, 2);
    EXPECT_EQ(sndGroupCount(), 2u);
    EXPECT_TRUE(sndPopGroup());
    EXPECT_EQ(sndFXCheck(new_tone), SND_ID_ERROR);
    EXPECT_EQ(sndFXCheck(old_tone), old_tone);
    EXPECT_TRUE(sndPopGroup());
    EXPECT_EQ(sndFXCheck(old_tone), SND_ID_ERROR);
    EXPECT_FALSE(sndPopGroup());
    EXPECT_EQ(sndFXStartEx(kTone, 127, 63, 0), SND_ID_ERROR);
}

} // namespace
