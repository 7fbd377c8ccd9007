// Sound requests and bank sets on the built-in disc's banks.
#include "DiscBankFixture.h"
#include "fight/game.h"
#include "kernel/mtRand2.h"
#include "persist/settings.h"
#include "platform/dvd/DvdDisc.h"
#include "rig/plyr.h"
#include "rig/plyr_table.h"
#include "sound/snd_req.h"
#include "sound/sound.h"
#include "stage/bgnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// Sends sound requests to the banks of the generated disc and checks what comes out: the volume,
// pan and pitch that reach the library, the text printed when a request is refused, and the order
// in which bank sets push and pop the kit's groups. SndReq loads one effects bank and reads the
// log of kit calls; Voices adds two player records and a request hook, and BankSets picks fighters
// and an arena. The game's sound state lives in globals, with loaded_sbanks indexed by slot and
// sbank_status by bank number, so a value left there can reach the next test.
const std::filesystem::path kDisc = std::filesystem::path(GAME_BUILD_DIR) / "disc";

// Base of the request tests. The log in calls grows through the whole test; group_moves reads it
// piece by piece, while unmatched_pops reads it whole once the test is over.
class SndReq : public vorqtest::DiscBankTest {
  protected:
    void SetUp() override {
        DiscBankTest::SetUp();
        load_sbank(3, 3); // fightfx1
    }
    // The test tables and player records can belong to the test that just ran, so the game's
    // pointers to them are dropped first, before the base teardown runs any more code.
    void TearDown() override {
        snd_req_set_test_tables(nullptr, nullptr);
        plyr_pdata = p1_pdata = p2_pdata = nullptr;
        DiscBankTest::TearDown();
        // Checked after the base teardown, so that pops made there are judged too.
        EXPECT_EQ(unmatched_pops(), "") << "banks leave the kit in stack order";
    }
    // What a call said on the debug output.
    static std::string said(const std::function<void()>& call) {
        // Both streams are captured for the length of the call and joined with standard output
        // first, whatever order the text was written in. Captures of one stream cannot nest, so
        // the call must not start its own.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        call();
        return testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    }
    // The kit's group pushes and pops since the last call, one letter and group each ("+3 -3").
    std::string group_moves() {
        // Reads on from seen_ and moves it to the end of the log, so a second call without new kit
        // calls gives an empty string. Calling it and dropping the result skips everything logged
        // so far. A push of group 103 and then its pop read "+3 -3".
        std::string out;
        for (; seen_ < calls.size(); ++seen_) {
            const std::string& c = calls[seen_];
            if (c.rfind("sndPushGroup(", 0) == 0) out += " +" + bank_of(c.substr(13));
            if (c.rfind("sndPopGroup(", 0) == 0) out += " -" + bank_of(c.substr(12));
        }
        // Each move was added with a space before it; the first space is cut off here.
        return out.empty() ? out : out.substr(1);
    }
    // Pops that do not undo the latest push still in the kit, over the whole test.
    std::string unmatched_pops() const {
        // Replays the log on a stack of argument texts. A pop that does not match the top is noted
        // and leaves the stack alone: after pushes of 103 and 173, a pop of 103 is bad, and a
        // following pop of 173 is still good. Groups never popped are not reported.
        std::vector<std::string> stack;
        std::string bad;
        for (const std::string& c : calls) {
            if (c.rfind("sndPushGroup(", 0) == 0) stack.push_back(c.substr(13));
            if (c.rfind("sndPopGroup(", 0) != 0) continue;
            if (stack.empty() || stack.back() != c.substr(12)) bad += c + " ";
            else stack.pop_back();
        }
        return bad;
    }
    // Index of the first logged call that group_moves has not reported yet.
    size_t seen_ = 0;
    // The disc's banks push group 100 + their bank number.
    static std::string bank_of(const std::string& group) {
        // stoi stops at the first character that is not a digit, so the rest of the logged call
        // does no harm: "173)" gives 73.
        return std::to_string(std::stoi(group) - 100);
    }
    // The volume stored in the sound behind a handle. -1 means that the handle leads to no sound,
    // which keeps that case apart from a sound playing at volume 0.
    static f32 requested(vorqSoundHandle h) {
        vorqSound* s = vorqSoundFromHandle(h);
        return s ? s->requestedVol : -1.0f;
    }
};

// The first fight-effect sound: bank 3, volume subgroup 4 (0.8, group 3).
constexpr s32 kHit = 376;

// With a row volume of 1.0 and a subgroup volume of 0.8, the plain request would give 0.9 * 0.8 =
// 0.72 and a factor of 0.5 would give 0.36. A factor of 2 must give 0.72 again, because the factor
// is clamped to 0..1 before it is multiplied in.
TEST_F(SndReq, VolumeIsGroupTimesRowTimesSubgroupClampedAndFactorsClampedPerVariant) {
    const qx_sound_row& row = qx_sound_table[kHit];
    ASSERT_EQ(row.bank, 3u);
    const f32 sg = subgroup_volume[row.subgroup].volume;
    // The requests are made while the array is filled, from top to bottom, so all four sounds have
    // been started before the first one is checked.
    struct { const char* what; vorqSoundHandle h; f32 want; } cases[] = {
        {"plain", snd_req(kHit), 0.9f * (row.volume * sg)},
        {"factor 2 is 1", snd_req_vol(kHit, 2.0f), 0.9f * ((1.0f * row.volume) * sg)},
        {"factor -1 is 0", snd_req_vol(kHit, -1.0f), 0.0f},
        {"factor 0.5", pan_vol_pitch_snd_req(kHit, 0.0f, 0.5f, 1.0f), 0.9f * ((0.5f * row.volume) * sg)},
    };
    for (const auto& c : cases) {
        // Stops at a refused request, which requested() would otherwise show as a wrong volume of
        // -1.
        ASSERT_NE(c.h, vorqSoundHandle(0)) << c.what;
        EXPECT_FLOAT_EQ(requested(c.h), c.want) << c.what;
    }
    // Changed only after the four cases have made their requests at the old level. A group at zero
    // is no refusal: the caller still gets a live handle that it can stop.
    game_settings.effects_volume = 0.0f;
    const vorqSoundHandle silent = snd_req(kHit);
    EXPECT_NE(silent, vorqSoundHandle(0)) << "group 0 still plays";
    EXPECT_FLOAT_EQ(requested(silent), 0.0f);
    snd_stop(silent);
    EXPECT_FALSE(vorqSoundIsValid(silent));
    snd_stop(silent); // ended: nothing
    snd_stop(nullptr);
}

TEST_F(SndReq, BadNumbersAreReportedAndUnloadedBanksAreSilent) {
    // Two kinds of refusal, both with a null handle. A number outside the table is a caller's
    // mistake and is printed; a good number whose bank is not loaded is an ordinary state of the
    // game and prints nothing.
    struct { s32 n; const char* message; } cases[] = {
        {1410, "bad sound request number ( = 1410 ) passed to snd_req()\n"},
        {-1, "bad sound request number ( = -1 ) passed to snd_req()\n"},
        {0, ""}, // the announcer's bank is not loaded here
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(snd_req(c.n), vorqSoundHandle(0)) << c.n;
        const std::string said =
            testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, c.message) << c.n;
    }
}

// Muting is a flag and no counter: after two mutes it still reads 1, and one unmute clears it.
TEST_F(SndReq, MuteTwiceUnmuteOnceAndOutOfRangeGameVolumeIsIgnored) {
    mute_all_game_sounds();
    mute_all_game_sounds();
    EXPECT_EQ(sounds_muted, 1u);
    unmute_all_game_sounds();
    EXPECT_EQ(sounds_muted, 0u);
    snd_set_game_vol(0.5f);
    // 1.2 is dropped, not clamped. Clamping would leave 1.0 here instead of the 0.5 set before.
    snd_set_game_vol(1.2f);
    EXPECT_FLOAT_EQ(snd_get_game_vol(), 0.5f);
    // The game volume is a global, so full level is put back for the tests that follow.
    snd_set_game_vol(1.0f);
}

// Follows slots 0 and 9 through a chain of states. Each call starts from what the one before left
// loaded, so the order of the steps is part of the test.
TEST_F(SndReq, BankSetsReleaseInReverseAndReloadOnlyWithTheFlag) {
    setup_sound_banks(1);
    vorqBank* shell = loaded_sbanks[9];
    ASSERT_NE(shell, nullptr);
    setup_sound_banks(1);
    // The same pointer shows that the bank was kept; asking for the current state again must not
    // cost a reload here.
    EXPECT_EQ(loaded_sbanks[9], shell) << "state 1 again keeps the shell bank";
    setup_sound_banks(4);
    EXPECT_NE(loaded_sbanks[0], nullptr);
    setup_sound_banks(1);
    EXPECT_EQ(loaded_sbanks[0], nullptr) << "the gallery's music went";
    EXPECT_NE(loaded_sbanks[9], nullptr);
    // The slot and the bank number are two separate records of one bank. Clearing only the slot
    // would leave a pointer to a released bank for requests to find.
    EXPECT_EQ(sbank_status[8], nullptr);
    setup_sound_banks(11);
    // 11 does not become the current state; the 1 set before it stays.
    EXPECT_EQ(current_sound_shuffle_state, 1);
    // State 0 loads nothing in place of what it releases, so both records of the shell bank end up
    // null.
    setup_sound_banks(0);
    EXPECT_EQ(loaded_sbanks[9], nullptr);
    EXPECT_EQ(sbank_status[0], nullptr);
}


// The hit's row in a copy of the sound table, changed per case.
struct TableCase {
    const char* what;
    f32 row_volume;
    // Put into the hit's row. 7 is refused as a subgroup by every request function.
    u8 subgroup;
    // Put into subgroup 3 for each case, also for the one whose row points at subgroup 7 and so
    // never gets to it.
    u8 group_of_subgroup_3;
    // A format with one %s for the name of the function called, or empty when nothing may be
    // printed.
    const char* message;
    f32 want; // the requested volume, or -1 for no sound
};

// Runs each faulty or loud row through all four request functions, because each one reports under
// its own name.
TEST_F(SndReq, RowVolumesClampAndBadSubgroupsAndGroupsAreReportedPerVariant) {
    // Static, because the game keeps pointers to both tables after the body has returned, until
    // TearDown takes them back.
    static std::array<qx_sound_row, NUM_SOUND_NUMBERS> rows;
    static subgroup_volume_row subgroups[NUM_VOLUME_SUBGROUPS];
    // The first case also shows where the clamp sits: 0.9 * 1.5 = 1.35 is cut to 1.0 at the end.
    // Cutting the row's 1.5 to 1.0 first would give 0.9.
    const TableCase cases[] = {
        // subgroup 3 is the announcer's, at 1.0: group 0.9 x (1.5 x 1.0) is over 1
        {"loud row", 1.5f, 3, 2, "", 1.0f},
        {"bad subgroup", 1.0f, 7, 2,
         "bad volume subgroup (= 7) in sound request number ( = 376 ) passed to %s()\n", -1.0f},
        {"bad group", 1.0f, 3, 5,
         "bad volume group (= 5) in sound request number ( = 376 ) passed to %s()\n", -1.0f},
    };
    const struct { const char* name; std::function<vorqSoundHandle()> call; } variants[] = {
        {"snd_req", [] { return snd_req(kHit); }},
        {"snd_req_vol", [] { return snd_req_vol(kHit, 1.0f); }},
        {"pan_snd_req", [] { return pan_snd_req(kHit, 0.0f); }},
        {"pan_vol_pitch_snd_req", [] { return pan_vol_pitch_snd_req(kHit, 0.0f, 1.0f, 1.0f); }},
    };
    for (const TableCase& c : cases) {
        // Both tables are copied afresh for each case, so no case sees the changes of the one
        // before.
        rows = qx_sound_table;
        rows[kHit].volume = c.row_volume;
        rows[kHit].subgroup = c.subgroup;
        std::copy(std::begin(subgroup_volume), std::end(subgroup_volume), subgroups);
        subgroups[3].group = c.group_of_subgroup_3;
        snd_req_set_test_tables(rows.data(), subgroups);
        for (const auto& v : variants) {
            vorqSoundHandle h = nullptr;
            const std::string message = said([&] { h = v.call(); });
            char want[160];
            // When the format is empty the name is a surplus argument, which snprintf ignores, so
            // one call serves all cases.
            std::snprintf(want, sizeof want, c.message, v.name);
            EXPECT_EQ(message, want) << c.what << " " << v.name;
            // A refused request has no sound to look up, so only its handle is checked. The stop
            // below takes the null handle as well.
            if (c.want < 0) EXPECT_EQ(h, vorqSoundHandle(0)) << c.what << " " << v.name;
            else EXPECT_FLOAT_EQ(requested(h), c.want) << c.what << " " << v.name;
            snd_stop(h);
        }
    }
}

// Each case plays a value outside the range beside the limit it should be cut to and compares the
// two sounds as the library stored them. The limits are -2 to 2 for pan and 0.5 to 1.5 for pitch.
TEST_F(SndReq, PanAndPitchAreClampedBeforeTheLibrarySeesThem) {
    struct { const char* what; vorqSoundHandle h, as; } cases[] = {
        {"pan 3 is 2", pan_snd_req(kHit, 3.0f), pan_snd_req(kHit, 2.0f)},
        {"pan -3 is -2", pan_vol_pitch_snd_req(kHit, -3.0f, 1.0f, 1.0f),
         pan_vol_pitch_snd_req(kHit, -2.0f, 1.0f, 1.0f)},
        {"pitch 2 is 1.5", pan_vol_pitch_snd_req(kHit, 0.0f, 1.0f, 2.0f),
         pan_vol_pitch_snd_req(kHit, 0.0f, 1.0f, 1.5f)},
        {"pitch 0.1 is 0.5", pan_vol_pitch_snd_req(kHit, 0.0f, 1.0f, 0.1f),
         pan_vol_pitch_snd_req(kHit, 0.0f, 1.0f, 0.5f)},
    };
    for (const auto& c : cases) {
        const vorqSound* got = vorqSoundFromHandle(c.h);
        const vorqSound* want = vorqSoundFromHandle(c.as);
        ASSERT_TRUE(got && want) << c.what;
        EXPECT_EQ(got->pan, want->pan) << c.what;
        EXPECT_EQ(got->pitch, want->pitch) << c.what;
        EXPECT_EQ(got->param, want->param) << c.what;
    }
    // The pairs alone would also agree if both values were cut to some third one, so the two pitch
    // limits are checked against the converted numbers too.
    EXPECT_EQ(vorqSoundFromHandle(cases[2].h)->pitch, qxMusyXPitch(1.5f));
    EXPECT_EQ(vorqSoundFromHandle(cases[3].h)->pitch, qxMusyXPitch(0.5f));
    // Guards the test itself: if the conversion gave the same number for 2 and 1.5, the pitch case
    // would pass without any clamp.
    EXPECT_NE(qxMusyXPitch(2.0f), qxMusyXPitch(1.5f)) << "the library would have played 2";
}

// Sound numbers in the order the hook saw them. The hook is a plain function without a context
// argument, so the list is global and each user clears it first.
std::vector<u32> g_requested;
void record_request(u32 n) {
    g_requested.push_back(n);
}

// A delay of 0 still goes through a process: the request only creates it, and the sound is asked
// for when the dispatcher runs. Code that calls this must not count on a sound within the same
// step.
TEST_F(SndReq, ADelayOfNoTicksPlaysAtTheNextDispatchOfItsPriority) {
    start_kernel_lists();
    g_requested.clear();
    snd_req_set_test_hook(record_request);
    qxhdr* data = snd_req_delay(kHit, 0);
    ASSERT_NE(data, nullptr);
    // Looked up by its id to show that the process is on the kernel's lists, where the dispatcher
    // will find it, with the priority that decides its turn.
    qxproc* p = find_qxproc_pid(SND_REQ_DELAY_PID);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->priority, SND_REQ_DELAY_PRIORITY);
    EXPECT_TRUE(g_requested.empty()) << "nothing plays at the request";
    qxproc_dispatch();
    EXPECT_EQ(g_requested, std::vector<u32>{u32(kHit)});
    EXPECT_EQ(find_qxproc_pid(SND_REQ_DELAY_PID), nullptr) << "the process ends after playing";
    EXPECT_NE(loaded_sbanks[3]->sounds, nullptr) << "and the hit is playing";
    do_delayed_mem_frees();
}

// ---- voices and footsteps ----

qxpdata_plyr stranger_{};

// Adds two blank player records. Which player is speaking is decided by whether plyr_pdata equals
// p1_pdata or p2_pdata, so the records need no contents.
class Voices : public SndReq {
  protected:
    void SetUp() override {
        // The base comes first, so the list and the hook start clean after its bank is loaded.
        SndReq::SetUp();
        p1_pdata = &one_;
        p2_pdata = &two_;
        g_requested.clear();
        snd_req_set_test_hook(record_request);
    }
    // These die with the fixture; SndReq's TearDown clears the globals that point at them.
    qxpdata_plyr one_{}, two_{};
};

// The two slots get different sets, so a voice taken from the wrong slot shows in its number. Set
// 0 starts at sound 588 and set 5 at 768: voice 58 of player 1 is 588 + 58 = 646, and voice 0 of
// player 2 is 768.
TEST_F(Voices, APlayersVoiceComesFromHisSlotsSet) {
    load_sbank(SLOT_VOICE1, 88); // set 0
    load_sbank(SLOT_VOICE2, 93); // set 5
    plyr_pdata = &two_;
    EXPECT_NE(plyr_snd_req(0), vorqSoundHandle(0));
    plyr_pdata = &one_;
    EXPECT_NE(plyr_snd_req(58), vorqSoundHandle(0));
    EXPECT_EQ(g_requested, (std::vector<u32>{768, 588 + 58}));

    g_requested.clear();
    plyr_pdata = &two_;
    // Eight draws from a list of one must all give 768 + 58 = 826; a draw past the end of the list
    // would show as another number.
    for (int i = 0; i < 8; ++i) EXPECT_NE(random_voice(16), vorqSoundHandle(0));
    EXPECT_EQ(g_requested, std::vector<u32>(8, 768 + 58)) << "the death scream is the only one";

    // Calls that must give no sound. A number or category out of range is printed; a missing or
    // unknown player, a foot kind out of range and a missing bank are passed over in silence.
    struct { const char* what; qxpdata_plyr* running; std::function<vorqSoundHandle()> call;
             const char* message; } refused[] = {
        {"no running fighter", nullptr, [] { return plyr_snd_req(0); }, ""},
        {"no running fighter, random", nullptr, [] { return random_voice(0); }, ""},
        {"a record of neither player", &stranger_, [] { return plyr_snd_req(0); }, ""},
        {"voice 59", &two_, [] { return plyr_snd_req(59); },
         "bad plyr sound request number ( = 59 ) passed to plyr_snd_req()\n"},
        {"voice -1", &two_, [] { return plyr_snd_req(-1); },
         "bad plyr sound request number ( = -1 ) passed to plyr_snd_req()\n"},
        {"voice category 18", &two_, [] { return random_voice(18); },
         "bad catagory number ( = 18 ) passed to random_voice()\n"},
        {"hit category 19", &two_, [] { return random_hit(19); },
         "bad catagory number ( = 19 ) passed to random_hit()\n"},
        {"hit category -1", &two_, [] { return random_hit(-1); },
         "bad catagory number ( = -1 ) passed to random_hit()\n"},
        {"foot category 3", &two_, [] { return random_foot(3); },
         "bad catagory number ( = 3 ) passed to random_foot()\n"},
        {"foot kind 7", &two_, [] { return foot_snd_req(7); }, ""},
        {"foot kind -1", &two_, [] { return foot_snd_req(-1); }, ""},
        {"no footstep bank", &two_, [] { return foot_snd_req(0); }, ""},
    };
    // Cleared so that the list shows which of the refused calls got as far as the hook.
    g_requested.clear();
    for (const auto& c : refused) {
        plyr_pdata = c.running;
        EXPECT_EQ(said([&] { EXPECT_EQ(c.call(), vorqSoundHandle(0)) << c.what; }), c.message)
            << c.what;
    }
    // Range and player checks come before the hook, the bank check after it. Without a footstep
    // bank the floor is 0, whose sounds start at 1389. Floor 1 starts at 1396, so a floor has
    // seven kinds, 0 to 6, and kind 7 would be the next floor's first sound.
    EXPECT_EQ(g_requested, std::vector<u32>{1389}) << "only the unloaded floor got as far as a sound";
}

TEST_F(Voices, FootstepsFollowTheFloorAndRandomCallsStayInTheirLists) {
    load_sbank(SLOT_FOOTSTEPS, 86); // marble, floor 1
    EXPECT_NE(foot_snd_req(6), vorqSoundHandle(0));
    EXPECT_EQ(g_requested, std::vector<u32>{1396 + 6});
    g_requested.clear();
    // A fixed seed makes the draws the same on each run, so the check that every sound in a list
    // turns up cannot fail by chance.
    sgenrand(7);
    for (int i = 0; i < 40; ++i) {
        random_foot(0);
        random_hit(6);
    }
    std::vector<u32> feet, hits;
    // The calls alternate, so even places are feet and odd ones hits. This holds only while each
    // call reaches the hook exactly once.
    for (size_t i = 0; i < g_requested.size(); ++i) (i % 2 ? hits : feet).push_back(g_requested[i]);
    std::sort(feet.begin(), feet.end());
    std::sort(hits.begin(), hits.end());
    // unique drops only equal neighbours, which is why both lists are sorted first.
    feet.erase(std::unique(feet.begin(), feet.end()), feet.end());
    hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
    EXPECT_EQ(feet, (std::vector<u32>{1396, 1397, 1398, 1399})) << "jog steps, each heard";
    EXPECT_EQ(hits, (std::vector<u32>{397, 398, 399})) << "the blocks, each heard";
}

// ---- failures ----

TEST_F(SndReq, WithoutASoundSystemEverythingRefusesQuietly) {
    // The library takes two systems: with the fixture's and another, the game's start-up fails.
    vorqSystem* other = nullptr;
    said([&] { other = vorqInit(nullptr, nullptr); });
    ASSERT_NE(other, nullptr);
    // Banks go back while their system is still in place, from the highest slot down. The test s--
    // > 0 lets the unsigned counter reach slot 0 and stop without wrapping.
    for (u32 s = NUM_SOUND_SLOTS; s-- > 0;) release_sbank(s);
    ::msi = nullptr;
    // Both places for a system are taken now, so start-up must return 0 and say so once, and every
    // call after it must be quiet.
    EXPECT_NE(said([] { EXPECT_EQ(init_sounds(), 0); })
                  .find("init_sounds: no sound system; the game goes on without sound\n"),
              std::string::npos);
    EXPECT_EQ(::msi, nullptr);
    static qxpdata_plyr one{};
    // A real fighter, arena and player record, so the calls below have banks and voices to ask for
    // and do not return early for want of a player.
    p1_pdata = plyr_pdata = &one;
    p1_char = 3;
    current_bgnd = 2;
    const std::string quiet = said([] {
        load_general_sbanks();
        setup_sound_banks(2);
        setup_sound_banks(1);
        EXPECT_EQ(snd_req(kHit), vorqSoundHandle(0));
        EXPECT_EQ(pan_vol_pitch_snd_req(kHit, 1.0f, 1.0f, 1.0f), vorqSoundHandle(0));
        EXPECT_EQ(plyr_snd_req(0), vorqSoundHandle(0));
        EXPECT_EQ(random_hit(0), vorqSoundHandle(0));
        EXPECT_EQ(random_foot(0), vorqSoundHandle(0));
        mute_all_game_sounds();
        unmute_all_game_sounds();
        snd_set_game_vol(0.5f);
        set_snd_vol(nullptr, kHit, 1.0f);
        snd_stop(nullptr);
    });
    EXPECT_EQ(quiet, "");
    // All 16 slots are empty: no bank set left anything behind.
    EXPECT_EQ(std::count(std::begin(loaded_sbanks), std::end(loaded_sbanks), nullptr), 16);
    EXPECT_FLOAT_EQ(snd_get_game_vol(), 0.5f) << "the fades still have a level";
    sounds_shutdown();
    // Game volume and sound state are globals that outlive the fixture, so both go back to their
    // starting values.
    snd_set_game_vol(1.0f);
    current_sound_shuffle_state = 0;
    // Gives back the second place, without which a later test could not start its own system.
    vorqUnInit(other);
}

TEST_F(SndReq, AFailedSecondLoadOfABankLeavesTheCopyThatLoadedHeard) {
    // A mirror match: both fighters' effects bank is 62. The second load fails (here, the
    // bank is gone from the disc), which must not unregister the first copy.
    load_sbank(SLOT_FIGHTER1_FX, 62);
    vorqBank* first = loaded_sbanks[SLOT_FIGHTER1_FX];
    ASSERT_NE(first, nullptr);
    // Only the second load runs with the other root; the game's disc is put back straight after
    // it, before anything else is loaded.
    dvd::disc_set_root(disc.root().string()); // the fixture's own disc, without it
    said([] { load_sbank(SLOT_FIGHTER2_FX, 62); });
    dvd::disc_set_root(kDisc.string());
    EXPECT_EQ(loaded_sbanks[SLOT_FIGHTER2_FX], nullptr);
    // The bank number still leads to the first copy. Requests find their bank by number, so a
    // failed load that cleared this entry would silence fighter 1.
    EXPECT_EQ(sbank_status[62], first);
    // Takes the lowest sound number that belongs to bank 62.
    s32 n = 0;
    while (qx_sound_table[u32(n)].bank != 62) ++n;
    EXPECT_NE(snd_req(n), vorqSoundHandle(0)) << "fighter 1's effects still play";
    release_sbank(SLOT_FIGHTER2_FX);
    EXPECT_EQ(sbank_status[62], first) << "releasing the empty slot keeps it too";
}

// ---- bank sets ----

class BankSets : public SndReq {
  protected:
    // The chosen fighters and arena are globals, so the old values are kept and put back in
    // TearDown.
    void SetUp() override {
        SndReq::SetUp();
        saved_ = {p1_char, p2_char, current_bgnd, char_for_ending};
        p1_char = 3;
        p2_char = 5;
        current_bgnd = 2;
        // Skips the pushes made during set-up, so the first step of a test sees only its own
        // moves.
        group_moves();
    }
    void TearDown() override {
        p1_char = saved_[0];
        p2_char = saved_[1];
        current_bgnd = saved_[2];
        char_for_ending = saved_[3];
        SndReq::TearDown();
    }
    // In the order player 1, player 2, arena, ending fighter; SetUp and TearDown have to agree on
    // it.
    std::array<s32, 4> saved_{};
};

TEST_F(BankSets, TransitionsMoveTheKitsGroupsInStackOrder) {
    // Fighters 3 and 5 (effects 73 and 67, voices 89 and 88) in arena 2 (ambience 61,
    // footsteps 85); music banks stream and push no group. The ending fighter is 24 at first.
    char_for_ending = PLYR_NO_FIGHTER;
    // The moves each state must make, given the state in the row above; rows cannot be reordered.
    // A fight loads player 1's effects and voice, then player 2's, then ambience and footsteps,
    // and the next state takes them out from the back: +73 +89 +67 +88 +61 +85 is undone as -85
    // -61 -88 -67 -89 -73.
    struct { s32 state; const char* moves; } steps[] = {
        {1, "+0"},
        {1, ""}, // kept, not reloaded
        {2, "-0 +73 +89 +67 +88 +61 +85"},
        {2, "-85 -61 -88 -67 -89 -73 +73 +89 +67 +88 +61 +85"}, // a fight reloads
        {4, "-85 -61 -88 -67 -89 -73 +0"},
        {1, "-0 +0"}, // the gallery's slots 0 and 9 go, the shell comes back
        {4, "-0 +0"},
        {5, "-0 +7 +48"}, // slot 0 was emptied, so the vault loads its own music
        {6, "-48 -7"},    // ending fighter 24: nothing
        {9, "+89 +61 +85"},
        {7, "-85 -61 -89 +57 +58 +59 +60 +61"},
        {0, "-61 -60 -59 -58 -57"},
    };
    for (const auto& st : steps) {
        setup_sound_banks(st.state);
        EXPECT_EQ(group_moves(), st.moves) << "to state " << st.state;
    }
    // 15 of 16 slots are empty: state 0 leaves slot 3 alone.
    EXPECT_EQ(std::count(std::begin(loaded_sbanks), std::end(loaded_sbanks), nullptr), 15)
        << "only the fight effects of the fixture remain";
    // An ending's bank streams: it pushes no group, but it fills slot 12 and comes back anew.
    char_for_ending = 3;
    setup_sound_banks(6);
    vorqBank* ending = loaded_sbanks[SLOT_EXTRA];
    ASSERT_NE(ending, nullptr);
    // A streamed bank does not show in the group moves, so its load is proved through the slot and
    // the bank number.
    EXPECT_EQ(sbank_status[plyr_table[3].ending_bank], ending);
    setup_sound_banks(6);
    EXPECT_NE(loaded_sbanks[SLOT_EXTRA], nullptr) << "an ending reloads";
}

TEST_F(BankSets, AFighterWithoutAVoiceSetLeavesHisSlotEmptyAndSaysNothing) {
    // Every generated fighter has a voice set, so player 1's none comes as the load step's -1.
    setup_sound_banks(2);
    ASSERT_NE(loaded_sbanks[SLOT_VOICE1], nullptr);
    // -1 as the bank empties the slot and loads nothing.
    load_sbank(SLOT_VOICE1, -1);
    EXPECT_EQ(loaded_sbanks[SLOT_VOICE1], nullptr);
    EXPECT_EQ(sbank_status[plyr_table[3].voice_bank], nullptr);
    EXPECT_NE(loaded_sbanks[SLOT_VOICE2], nullptr);
    // This is what makes the case hard: an empty slot 1 taken for set 0 would find that set's bank
    // loaded for player 2 and speak with his voice.
    EXPECT_EQ(loaded_overlay[SLOT_VOICE2], 0) << "player 2 speaks with set 0";
    static qxpdata_plyr one{}, two{};
    p1_pdata = &one;
    p2_pdata = &two;
    plyr_pdata = &two;
    EXPECT_NE(plyr_snd_req(0), vorqSoundHandle(0)) << "player 2 has his voice";
    plyr_pdata = &one;
    EXPECT_EQ(said([] { EXPECT_EQ(plyr_snd_req(0), vorqSoundHandle(0)); }), "")
        << "player 1 does not borrow set 0 from player 2";
}

TEST_F(BankSets, TheBombsSoundsPlayInEveryFightOfItsThrowerAndInNoOther) {
    // Fighter 6 throws the bomb (its landings 218..220, its blast 221); fighter 7 is absent.
    const s32 kBombSounds[] = {218, 219, 220, 221};
    // Covers the thrower on either side, on both sides at once, and in neither place.
    struct { s32 p1, p2; bool heard; } fights[] = {
        {6, 3, true}, {3, 6, true}, {6, 6, true}, {3, 7, false}, {3, 5, false}};
    for (const auto& f : fights) {
        SCOPED_TRACE(std::to_string(f.p1) + " vs " + std::to_string(f.p2));
        p1_char = f.p1;
        p2_char = f.p2;
        // The whole fight set is loaded, so the sounds have to come with the banks of a normal
        // fight and not through a load of their own.
        setup_sound_banks(2);
        for (s32 n : kBombSounds) {
            const vorqSoundHandle h = snd_req(n);
            EXPECT_EQ(h != vorqSoundHandle(0), f.heard) << n;
            snd_stop(h);
        }
        // Empties the slots between fights, so no bank of one pairing can make the next one's
        // sounds heard.
        setup_sound_banks(0);
    }
}

// Compares tables only and needs no sound system. A request plays only when its row's bank is
// loaded, so a tune or ambience listed under another bank than the one its arena loads would be
// silent in the fight. A negative number means that the arena has none.
TEST(ArenaBanks, EachArenasMusicAndAmbienceLieInItsBanks) {
    for (s32 a = 0; a < NUM_BGNDS; ++a) {
        const bgnd_sound_setup_row& snd = bgnd_sound_setup_table[a];
        const bgnd_data& arena = bgnd_table[a];
        // The ladder backdrop (8) keeps the shell's bank and the strength test (16) has no
        // music bank: neither is fought in, and no fight tune plays there.
        if (snd.music >= 0 && a != 8 && a != 16) {
            EXPECT_EQ(s32(qx_sound_table[u32(snd.music)].bank), arena.music_bank) << a;
        }
        if (snd.ambience >= 0) {
            EXPECT_EQ(s32(qx_sound_table[u32(snd.ambience)].bank), arena.ambience_bank) << a;
        }
        // -1 is an arena without footsteps; the others must use one of the three floor banks, 85
        // to 87.
        if (arena.footstep_bank != -1) {
            EXPECT_GE(arena.footstep_bank, 85) << a;
            EXPECT_LE(arena.footstep_bank, 87) << a;
        }
    }
}

} // namespace
