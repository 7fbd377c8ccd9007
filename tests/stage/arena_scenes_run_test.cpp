// The animated arenas through the real start-up and main loop on the built-in disc: the drum
// arena for 900 ticks, whose music is requested on the tick of the big drummer's first strike
// (the sound requests traced), and every arena of these start functions seen from a vantage over
// its props, the frames of the drum arena, the strength test and the shell game changing as
// their crowds move.
#include "assets/section.h"
#include "kernel/main.h"
#include "rig/anim_proc.h"
#include "sound/snd_req.h"
#include "sound/sound.h"
#include "stage/bgnd.h"
#include "stage/bgnd2.h"
#include "stage/cam.h"
#include "tests/stage/BgndFixture.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

namespace {

using bgndtest::BgndScreen;

std::vector<std::pair<u32, u32>> g_requests; // sound, exec tick
void trace_request(u32 sound) {
    g_requests.push_back({sound, exec_tick_ctr});
}

class ArenaScenesRun : public BgndScreen {
  protected:
    void TearDown() override {
        snd_req_set_test_hook(nullptr);
        bgnd_music_ptr1 = nullptr;
        BgndScreen::TearDown();
    }
    // The crowd's players of the arena with their current frames.
    static std::vector<std::pair<qxpdata_anim*, f32>> crowd_players(s32 arena) {
        std::vector<std::pair<qxpdata_anim*, f32>> v;
        auto add = [&](const qxitem* item) {
            if (auto* p = reinterpret_cast<qxpdata_anim*>(qxitem_get(item))) v.push_back({p, p->cur.frame});
        };
        if (arena == 4) {
            if (qxproc* proc = find_qxproc_pid(0x301D))
                for (const auto& o : reinterpret_cast<qxpdata_peasents*>(pdata_of_proc(proc))->onlooker)
                    add(&o.player);
        } else if (qxproc* proc = find_qxproc_pid(arena == 16 ? 0x3025 : 0x3027)) {
            const auto* d = reinterpret_cast<qxpdata_crowd*>(pdata_of_proc(proc));
            for (s32 i = 0; d && i < d->count; ++i) add(&d->players[i]);
        }
        return v;
    }
};

TEST_F(ArenaScenesRun, DrumArenaMusicStartsOnTheFirstStrike) {
    g_requests.clear();
    snd_req_set_test_hook(trace_request);
    run_top([] {
        load_background(4);
        view({-4, 3.5f, -9}, {-13, 3, 0});
    }, 0);
    ASSERT_NE(drummer_pdata_anim, nullptr);
    s64 strike_tick = -1;
    std::vector<u8> early, late;
    for (s32 t = 0; t < 900; ++t) {
        main_loop_pass();
        if (strike_tick < 0 && drummer_pdata_anim->cur.frame >= 4.0f) strike_tick = exec_tick_ctr;
        if (t == 400) early = frame("drum_arena_drummer_a");
        if (t == 412) late = frame("drum_arena_drummer_b");
    }
    ASSERT_GE(strike_tick, 0);
    std::vector<u32> music;
    for (const auto& [sound, tick] : g_requests)
        if (sound == 1161) music.push_back(tick);
    ASSERT_EQ(music.size(), 1u); // once, then the drumming goes on
    // The advance that reaches frame 4 ends with a tick of sleep; the drummer strikes (the
    // drum's shake, its dust and the music) as he wakes on the next.
    EXPECT_EQ(static_cast<s64>(music[0]), strike_tick + 1);
    EXPECT_GT(changed(early, late), 200); // the drummer moves
}

TEST_F(ArenaScenesRun, CrowdsMoveInEveryAnimatedScene) {
    struct Case {
        s32 arena;
        RwV3d pos, target;
        const char* name;
    };
    const Case cases[] = {
        {4, {6, 2.5f, 6}, {-3, 1.5f, 15.6f}, "drum_arena_crowd"},
        {4, {2, 2.5f, 0}, {13, 2, -1}, "drum_arena_east"},
        {16, {0, 2.0f, -2}, {0, 1.5f, 7}, "strength_test"},
        {17, {0, 3.0f, -3}, {0, 1.0f, 4}, "shell_game"},
        {21, {0, 2.0f, -8}, {0, 2, 6}, "hall"},
        {2, {0, 2.5f, 8}, {0, 4.5f, -21}, "ghost_house"},
        {13, {0, 2.5f, 4}, {0, 3, -10}, "palace"},
        {12, {-6, 3.0f, -6}, {10, 3, 6}, "palace_grounds"},
        {9, {0, 2.5f, -8}, {0, 2, 12}, "lost_tomb"},
    };
    // The crowds' scenes change from frame to frame; the others are shown for the record.
    const std::set<s32> crowds = {4, 16, 17};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run_top([&] {
            load_background(c.arena);
            view(c.pos, c.target);
        }, 120);
        char a[48], b[48];
        std::snprintf(a, sizeof a, "%s_a", c.name);
        std::snprintf(b, sizeof b, "%s_b", c.name);
        const std::vector<u8> first = frame(a);
        const std::vector<std::pair<qxpdata_anim*, f32>> before = crowd_players(c.arena);
        for (s32 t = 0; t < 40; ++t) main_loop_pass();
        const std::vector<u8> second = frame(b);
        if (!crowds.count(c.arena)) continue;
        EXPECT_GT(changed(first, second), 0);
        ASSERT_GE(before.size(), 6u);
        // Every onlooker has played on (or moved to another idle).
        for (const auto& [player, frame_then] : before)
            EXPECT_NE(player->cur.frame, frame_then);
        unload_section(BGND_SECTION_SLOT);
    }
}

} // namespace
