// Computer against computer through the real start-up and main loop: versus matches with both
// sides out of play (both fighters run the decision loop), arenas from the rotation, one seed per
// match. Every match must end: in player select when decided, in the attract mode when a round
// ran out with nobody hurt (the idle rule). A watchdog fails the run when a fighter's main
// process sits at one routine with an unchanged state word for too long in a live round, or when
// the camera's place or angles stop being finite. The frames are not drawn (the camera process
// still runs and is checked).
//
// ./test runs a short share (DRONE_SOAK_ROUNDS unset: 8 rounds). The full soak:
//   DRONE_SOAK_ROUNDS=40 build/tests/test_opponent --gtest_filter='DroneSoak.*'
#include "fight/game.h"
#include "frontend/pselect.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "persist/settings.h"
#include "stage/cam.h"
#include "tests/fight/FightFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Main-loop passes a fighter may stay at one routine with one state word while the round runs.
constexpr s32 kStuckTicks = 600;
// A whole match's passes at most: three full rounds with intros, victories and loading.
constexpr s32 kMatchPasses = 60000;

s32 soak_rounds() {
    const char* v = std::getenv("DRONE_SOAK_ROUNDS");
    const s32 n = v ? std::atoi(v) : 0;
    return n > 0 ? n : 8;
}

// One fighter's main process, watched for a routine and state that no longer change.
struct stuck_watch {
    qxproc_code code = nullptr;
    u32 state = 0;
    s32 since = 0;
    // False once the process has stood still longer than allowed.
    bool step(const qxproc* proc, const qxpdata_plyr* r, s32 pass) {
        if (!proc || !r || fight_on != 1) {
            code = nullptr;
            return true;
        }
        if (proc->code != code || r->state != state) {
            code = proc->code;
            state = r->state;
            since = pass;
        }
        return pass - since <= kStuckTicks;
    }
};

bool finite(const RwV3d& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

class DroneSoak : public fighttest::FightFixture {};

TEST_F(DroneSoak, ComputerAgainstComputerMatchesAllEnd) {
    const s32 want = soak_rounds();
    game_settings.mini_game_interval = 11; // the soak is about fights, not the mini-games
    s32 rounds = 0, matches = 0, idle = 0;
    for (u32 seed = 1; rounds < want; seed = seed % 8 + 1) {
        fighttest::fight_setup s;
        // Different pairs over the seeds; the rotation picks the arena.
        s.p1_fighter = s32((seed * 3) % 8);
        s.p2_fighter = s32((seed * 5 + 1) % 8);
        s.round_time = 30;
        start_fight(s);
        // Both players out of play: both main processes start in the decision loop.
        p1_state = p2_state = 0;
        sgenrand(seed);
        stuck_watch w1, w2;
        s32 last_round = 0;
        bool ended = false, in_round = false;
        f32 lives[2] = {};
        std::string fault;
        run(kMatchPasses, [&](s32 pass) {
            // Nothing is drawn: the soak is about the fight's logic, and drawing is most of a
            // headless pass. Screens turn the display back on, so it goes off every pass.
            display_off = 1;
            if (fight_on == 1 && round_number != last_round) {
                last_round = round_number;
                ++rounds;
                std::fprintf(stderr, "soak: seed %u, round %d (%d in all), pass %d\n", seed,
                             round_number, rounds, pass);
            }
            if (!w1.step(p1_proc, p1_pdata, pass) || !w2.step(p2_proc, p2_pdata, pass)) {
                fault = "a fighter's main process stood still";
                return false;
            }
            if (camera_obj && (!finite(camera_obj->pos) || !finite(camera_obj->ang))) {
                fault = "the camera left finite space";
                return false;
            }
            if (fight_on == 1) in_round = true;
            if (in_round && fight_on != 1) {
                in_round = false;
                lives[0] = p1_life, lives[1] = p2_life;
                std::fprintf(stderr, "soak: round %d over at pass %d, lives %.2f %.2f\n",
                             round_number, pass, p1_life, p2_life);
            }
            // Player select after a decided match; the attract mode after an untouched draw.
            ended = game_state == GAME_STATE_PSELECT || mode_of_play == MODE_ATTRACT;
            return !ended;
        });
        ASSERT_TRUE(fault.empty())
            << fault << " (seed " << seed << ", round " << round_number << ", p1 state 0x"
            << std::hex << p1_pdata->state << ", p2 state 0x" << p2_pdata->state << ")";
        ASSERT_TRUE(ended) << "seed " << seed << ": the match never reached player select";
        if (mode_of_play == MODE_ATTRACT) {
            // The idle rule: only a round that ran out with nobody hurt leaves for the attract
            // mode.
            EXPECT_EQ(lives[0], 1.0f) << "seed " << seed;
            EXPECT_EQ(lives[1], 1.0f) << "seed " << seed;
            ++idle;
        } else {
            EXPECT_TRUE(p1_wins == game_settings.rounds_to_win ||
                        p2_wins == game_settings.rounds_to_win)
                << "seed " << seed;
        }
        ++matches;
    }
    RecordProperty("rounds", rounds);
    RecordProperty("matches", matches);
    RecordProperty("idle_draws", idle);
    std::fprintf(stderr, "soak: %d rounds in %d matches, %d of them untouched draws\n", rounds,
                 matches, idle);
}

} // namespace
