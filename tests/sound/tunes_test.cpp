// The arenas' music and ambience on the built-in disc's banks.
#include "DiscBankFixture.h"
#include "fight/game.h"
#include "frontend/attract.h"
#include "frontend/journey_map.h"
#include "frontend/journey_mode.h"
#include "frontend/kata.h"
#include "persist/settings.h"
#include "platform/dvd/DvdDisc.h"
#include "rig/plyr.h"
#include "sound/snd_req.h"
#include "sound/sound.h"
#include "sound/tunes.h"
#include "stage/bgnd.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

std::vector<u32> g_requests;
void record(u32 n) {
    g_requests.push_back(n);
}

class Tunes : public vorqtest::DiscBankTest {
  protected:
    void SetUp() override {
        DiscBankTest::SetUp();
        saved_ = {p1_char, p2_char, current_bgnd, round_number};
        saved_journey_ = journey_data;
        p1_char = 3;
        p2_char = 5;
        bgnd_music_ptr1 = bgnd_music_ptr2 = nullptr;
        kata_number = 0; // a form with the arena's music
        snd_req_set_test_hook(record);
    }
    void TearDown() override {
        stop_tunes();
        p1_char = saved_[0];
        p2_char = saved_[1];
        current_bgnd = saved_[2];
        round_number = saved_[3];
        kata_mode = 0;
        kata_data[kata_number].music_sound = -1;
        kata_number = 4;
        journey_data = saved_journey_;
        DiscBankTest::TearDown();
    }
    // The requests made by the call, in order.
    static std::vector<u32> requests(void (*call)()) {
        g_requests.clear();
        call();
        return g_requests;
    }
    static bool plays(vorqSoundHandle h) { return h && vorqSoundIsValid(h); }
    // The fight's bank set of an arena, its music and ambience loaded.
    void enter_arena(s32 a) {
        stop_tunes();
        current_bgnd = a;
        setup_sound_banks(2);
    }
    std::array<s32, 4> saved_{};
    journey_state saved_journey_{};
};

using list = std::vector<u32>;

list row_list(std::initializer_list<s32> numbers) {
    list out;
    for (s32 n : numbers)
        if (n >= 0) out.push_back(u32(n));
    return out;
}

TEST_F(Tunes, EveryArenaStartsFinishesAndEndsItsOwnTunes) {
    journey_data.first_visit = 0;
    journey_data.current_trial = 3;
    for (s32 a = 0; a < s32(NUM_SOUND_ARENAS); ++a) {
        SCOPED_TRACE("arena " + std::to_string(a));
        const bgnd_sound_setup_row& row = bgnd_sound_setup_table[a];
        enter_arena(a);
        // What round 1 and round 2 request: the row's own music and ambience, then the
        // arena's set-up routine; a running ambience is not requested again.
        list round1 = row_list({row.music, row.ambience});
        list round2 = row_list({row.music});
        if (a == 4) round2 = {u32(DRUMARENA_MUSIC)}; // nothing more in round 1
        if (a == 18) round1 = round2 = {u32(JOURNEY_ODD_TUNE)};
        if (a == 20) round1 = {u32(journey_get_background_tune())}, round2 = {}; // it plays on
        // The ladder backdrop and the strength test have no bank of their music.
        const bool heard = a != 8 && a != 16;

        round_number = 1;
        EXPECT_EQ(requests(start_tunes), round1);
        const vorqSoundHandle ambience = bgnd_music_ptr2;
        if (row.ambience >= 0) { EXPECT_TRUE(plays(ambience)); }
        if (heard && row.music >= 0) { EXPECT_TRUE(plays(bgnd_music_ptr1)); }
        if (row.music < 0 && a != 18 && a != 20) { EXPECT_EQ(bgnd_music_ptr1, nullptr); }
        const vorqSoundHandle music1 = bgnd_music_ptr1;

        round_number = 2;
        EXPECT_EQ(requests(start_tunes), round2);
        EXPECT_EQ(bgnd_music_ptr2, ambience) << "a running ambience carries on";
        if (row.ambience >= 0) { EXPECT_TRUE(plays(ambience)); }
        if (row.music >= 0 && music1) {
            EXPECT_FALSE(plays(music1)) << "the round's music restarts";
            if (heard) { EXPECT_TRUE(plays(bgnd_music_ptr1)); }
        }
        if (a == 4) { EXPECT_TRUE(plays(bgnd_music_ptr1)) << "the drums join in round 2"; }

        const vorqSoundHandle music2 = bgnd_music_ptr1;
        EXPECT_EQ(requests(finish_music), row_list({row.finish}));
        EXPECT_FALSE(plays(music2)) << "the finish stops the music";
        if (row.finish < 0) { EXPECT_EQ(bgnd_music_ptr1, nullptr); }
        else if (heard) { EXPECT_TRUE(plays(bgnd_music_ptr1)); }
        const vorqSoundHandle finish = bgnd_music_ptr1;
        EXPECT_EQ(requests(end_music), row_list({row.end}));
        EXPECT_FALSE(plays(finish));
        if (row.end < 0) { EXPECT_EQ(bgnd_music_ptr1, nullptr); }
        else if (heard) { EXPECT_TRUE(plays(bgnd_music_ptr1)); }
        EXPECT_EQ(bgnd_music_ptr2, ambience) << "the tunes leave the ambience alone";

        const vorqSoundHandle end = bgnd_music_ptr1;
        EXPECT_EQ(requests(stop_tunes), list{});
        EXPECT_FALSE(plays(end));
        EXPECT_FALSE(plays(ambience));
        EXPECT_EQ(bgnd_music_ptr1, nullptr);
        EXPECT_EQ(bgnd_music_ptr2, nullptr);
    }
    // Outside the arenas nothing starts; stop_tunes still stops.
    enter_arena(0);
    start_tunes();
    const vorqSoundHandle music = bgnd_music_ptr1;
    ASSERT_TRUE(plays(music));
    for (s32 a : {-1, 25}) {
        current_bgnd = a;
        EXPECT_EQ(requests(start_tunes), list{});
        EXPECT_EQ(requests(finish_music), list{});
        EXPECT_EQ(requests(end_music), list{});
        kata_mode = 1;
        EXPECT_EQ(requests(start_kata_tunes), list{});
        kata_mode = 0;
        EXPECT_EQ(bgnd_music_ptr1, music);
    }
    stop_tunes();
    EXPECT_FALSE(plays(music));
}

TEST_F(Tunes, TheQuestsTunesFollowItsStateAndAPlayingTuneCarriesOn) {
    enter_arena(18);
    struct { s32 first, trial; s32 tune; } cases[] = {
        {1, 4, JOURNEY_FIRST_TUNE}, {0, 3, JOURNEY_ODD_TUNE}, {0, 4, JOURNEY_EVEN_TUNE}};
    for (const auto& c : cases) {
        journey_data.first_visit = c.first;
        journey_data.current_trial = c.trial;
        EXPECT_EQ(requests(start_tunes), list{u32(c.tune)}) << c.first << " " << c.trial;
    }
    // The general scenes: a tune of the drum arena's loaded bank stands in for a playing
    // quest tune, since a fight's bank set holds none of the quest's.
    enter_arena(4);
    round_number = 2;
    start_tunes();
    const vorqSoundHandle playing = bgnd_music_ptr1;
    ASSERT_TRUE(plays(playing));
    current_bgnd = 20;
    EXPECT_EQ(requests(start_tunes), list{}) << "a playing tune is kept";
    EXPECT_EQ(bgnd_music_ptr1, playing);
    EXPECT_TRUE(plays(playing));
    snd_stop(playing);
    EXPECT_EQ(requests(start_tunes), list{u32(journey_get_background_tune())})
        << "an ended tune is replaced";
}

TEST_F(Tunes, DemonstrationTunesStopTheLoopsTheyReplace) {
    enter_arena(3); // music 1161, ambience 1375
    EXPECT_EQ(requests(start_kata_tunes), list{}) << "only in a demonstration";
    kata_mode = 1;
    start_kata_tunes();
    const vorqSoundHandle music = bgnd_music_ptr1, ambience = bgnd_music_ptr2;
    ASSERT_TRUE(plays(music));
    ASSERT_TRUE(plays(ambience));
    // A second start replaces both loops: the first ones stop, so none runs twice.
    EXPECT_EQ(requests(start_kata_tunes), (list{1161, 1375}));
    EXPECT_FALSE(plays(music));
    EXPECT_FALSE(plays(ambience));
    ASSERT_TRUE(plays(bgnd_music_ptr1));
    ASSERT_TRUE(plays(bgnd_music_ptr2));
    // A bad music number is reported and stops the music it can no longer name.
    const vorqSoundHandle music2 = bgnd_music_ptr1;
    kata_data[kata_number].music_sound = 1410;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    start_kata_tunes();
    testing::internal::GetCapturedStdout();
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "bad sound request number ( = 1410 ) passed to snd_req()\n"),
              std::string::npos);
    EXPECT_FALSE(plays(music2));
    EXPECT_EQ(bgnd_music_ptr1, nullptr);
    EXPECT_TRUE(plays(bgnd_music_ptr2));
    // The demonstration's own music, and a negative one that leaves the music as it is.
    kata_data[kata_number].music_sound = 1162;
    EXPECT_EQ(requests(start_kata_tunes), (list{1162, 1375}));
    const vorqSoundHandle own = bgnd_music_ptr1;
    EXPECT_TRUE(plays(own));
    kata_data[kata_number].music_sound = -1;
    bgnd_sound_setup_table[3].music = -1;
    EXPECT_EQ(requests(start_kata_tunes), (list{1375}));
    bgnd_sound_setup_table[3].music = 1161;
    EXPECT_EQ(bgnd_music_ptr1, own);
    EXPECT_TRUE(plays(own));
}

} // namespace
