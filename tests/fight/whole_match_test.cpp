// A whole best-of-three versus match on the built-in disc, both ports on scripted pads: the
// round announcements, a combo's lines, the life bars, the knock-outs, the win presentations,
// the next round, the dizzy loser's finishing window running out, the fall, the victory pose and
// player select. Frames are dumped at its moments; played twice from one seed (drawn anew when
// the first round starts), both fighters' records go through the same states tick for tick.
#include "fight/fight_banners.h"
#include "fight/collision.h"
#include "fight/constrain.h"
#include "fight/fight_styles.h"
#include "fight/joy.h"
#include "fight/moves.h"
#include "fight/qx_cmdscript.h"
#include "fight/reactions.h"
#include "kernel/qx_proc.h"
#include "pfx/fx.h"
#include "fight/game.h"
#include "fight/move_primitives.h"
#include "fight/moves_victory.h"
#include "fight/pwrbar.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "platform/os/CRand.h"
#include "render/fonts.h"
#include "render/image.h"
#include "rig/qx_anim.h"
#include "tests/fight/FightFixture.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using fighttest::count_of;
using fighttest::fight_setup;

// Player 1 closes a three-hit combo of 30% as the moves close one.
f32 p_close_combo() {
    plyr_pdata->combo_hits = 3;
    plyr_pdata->combo_damage = 0.3f;
    check_for_combo_message();
    jump_sleep(p_joy_start, 0.0f);
    return 0.0f;
}

qxpdata_anim* body_player(const qxpdata_plyr* r) {
    auto* proc = reinterpret_cast<qxproc*>(qxitem_get(&r->body_anim));
    return proc ? reinterpret_cast<qxpdata_anim*>(first_qxhdr(&proc->data_list)) : nullptr;
}

u64 mix(u64 h, const void* p, size_t n) {
    const u8* b = static_cast<const u8*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    return h;
}

// Both fighters' records as the fight decides on them: states, flags, the lying pose, the
// animation playing (by its record's number) and the lives. Not the frames and places: how long
// the loading screen took follows the host's reads, and the stance's breathing phase at the
// first round with it.
u64 records_hash() {
    u64 h = 1469598103934665603ull;
    for (const qxpdata_plyr* r : {p1_pdata, p2_pdata}) {
        if (!r) continue;
        h = mix(h, &r->state, sizeof r->state);
        h = mix(h, &r->previous_state, sizeof r->previous_state);
        h = mix(h, &r->plyr_flags, sizeof r->plyr_flags);
        h = mix(h, &r->lying_pose, sizeof r->lying_pose);
        if (const qxpdata_anim* a = body_player(r); a && a->cur.anim) h = mix(h, a->cur.anim, 4);
    }
    h = mix(h, &p1_life, sizeof p1_life);
    return mix(h, &p2_life, sizeof p2_life);
}

bool text_shows(const char* text) {
    for (qxptr* n = first_qxptr(&string_obj_list); n; n = next_qxptr(n))
        if (std::strstr(reinterpret_cast<string_obj*>(n->object)->string.text, text)) return true;
    return false;
}

s32 screen_objs(u32 oid) {
    s32 n = 0;
    for (qxptr* n_ = first_qxptr(&screen_obj_list); n_; n_ = next_qxptr(n_))
        n += reinterpret_cast<screen_obj*>(n_->object)->oid == oid;
    return n;
}

class WholeMatch : public fighttest::FightFixture {
  protected:
    // What one match showed, for the checks and the second run's comparison.
    struct seen {
        std::vector<u64> hashes;
        bool announced_round[3] = {};
        bool combo_lines = false;
        s32 ko_ticks[2] = {-1, -1}, next_round_tick = -1;
        s32 dizzy_ticks = 0, window_ticks = 0;
        bool fell = false, posed = false, looped = false;
        bool select = false;
    };

    // Both runs draw the frame: drawing takes random draws of its own, so the second run must
    // draw where the first did to stay in step (its frames are named "again_...").
    void dump(const char* name, bool frames) {
        std::vector<u8> rgb;
        int w = 0, h = 0;
        grab_frame(frames ? std::string(name) : "again_" + std::string(name), &rgb, &w, &h);
    }

    seen play(bool frames) {
        seen s;
        fighttest::reset_fight_globals();
        fight_setup f;
        f.round_time = 60;
        f.rounds_to_win = 2;
        // Both players press their attack buttons and walk in on a fixed script, counted from the
        // first round (the loading screen's length follows the host's reads).
        const char* pads = "0 0 -\n0 1 -\n"
                           "400 0 A 40 0 0 0\n404 0 -\n420 1 B -40 0 0 0\n424 1 -\n"
                           "900 0 X\n904 0 -\n1400 1 Y\n1404 1 -\n";
        start_fight(f);
        s32 t = 0;
        s32 knock_outs = 0, ko_at = -1;
        bool combo_started = false, was_over = false, recording = false;
        s32 combo_seen = 0;
        while (t < 6000 && !s.select) {
            main_loop_pass();
            ++tick_;
            ++t;
            // From the first round on: the loading screen's length follows the host's reads.
            if (fight_on && !recording) {
                recording = true;
                crt_srand(4321);
                sgenrand(4321);
                reseed_rnd_tbl = 0;
                EXPECT_TRUE(pad_test_set_script(pads));
            }
            if (recording) s.hashes.push_back(records_hash());
            if (screen_objs(OID_ANNOUNCE) == 3 && round_number >= 1 && round_number <= 3) {
                if (!s.announced_round[round_number - 1] && round_number == 1) dump("match_announce", frames);
                s.announced_round[round_number - 1] = true;
            }
            if (fight_on && ko_at < 0) {
                // In each round: a combo 60 ticks in, then blows every 40 ticks to the knock-out,
                // cut straight from the life (no damage formula), so the knock-out ticks are fixed.
                if (!combo_started) {
                    combo_started = true;
                    ko_at = t + 60;
                }
            }
            if (fight_on && ko_at >= 0 && t == ko_at) {
                if (knock_outs == 0) xfer_proc(p1_proc, p_close_combo);
                adjust_p2_life(-0.3f);
            }
            if (fight_on && ko_at >= 0 && t > ko_at && (t - ko_at) % 40 == 0) adjust_p2_life(-0.35f);
            if (text_shows("3 HITS") && text_shows("30% DAMAGE")) {
                if (combo_seen++ == 20) dump("match_combo", frames);
                s.combo_lines = true;
            }
            const bool round_ended = f_round_over && !was_over;
            was_over = f_round_over != 0;
            if (round_ended && knock_outs < 2) {
                s.ko_ticks[knock_outs] = t;
                dump(knock_outs ? "match_ko_last" : "match_ko_round1", frames);
                ++knock_outs;
                combo_started = false;
                ko_at = -1;
            }
            if (knock_outs == 1 && s.next_round_tick < 0 && fight_on) s.next_round_tick = t;
            if (knock_outs == 2 && p1_pdata && p2_pdata) {
                if (p2_pdata->state == ST_DIZZY) {
                    if (s.dizzy_ticks++ == 60) dump("match_dizzy", frames);
                }
                s.window_ticks += f_galdreth_available != 0;
                if (p2_pdata->state == ST_LYING && p2_pdata->lying_pose == 1) s.fell = true;
                if (const qxpdata_anim* a = body_player(p1_pdata)) {
                    const style_slot* slot = active_style_slot_of(p1_pdata);
                    if (a->cur.anim == slot->anims[STYLE_ANI_VICTORY] && !s.posed) {
                        s.posed = true;
                    }
                    if (a->cur.anim == slot->anims[STYLE_ANI_VICTORY_LOOP] && !s.looped) {
                        s.looped = true;
                        run(20);
                        t += 20;
                        dump("match_victory", frames);
                    }
                }
            }
            s.select = top_routine() == p_pselect;
        }
        return s;
    }
};

TEST_F(WholeMatch, BestOfThreeFromAnnouncementToPlayerSelect) {
    const seen a = play(true);
    EXPECT_TRUE(a.announced_round[0]);
    EXPECT_TRUE(a.announced_round[1]);
    EXPECT_FALSE(a.announced_round[2]) << "two knock-outs decide it";
    EXPECT_EQ(count_of(16), 1) << "round 1 called";
    EXPECT_EQ(count_of(17), 1) << "round 2 called";
    EXPECT_TRUE(a.combo_lines);
    ASSERT_GE(a.ko_ticks[0], 0);
    ASSERT_GE(a.ko_ticks[1], 0);
    // Presentation (30 + 180 + 64 + 45), the 90 ticks between rounds and the announcement (190).
    ASSERT_GE(a.next_round_tick, 0);
    EXPECT_GE(a.next_round_tick - a.ko_ticks[0], 30 + 180 + 64 + 45 + 90 + 190);
    EXPECT_LE(a.next_round_tick - a.ko_ticks[0], 30 + 180 + 90 + 64 + 45 + 90 + 190 + 20);
    EXPECT_EQ(p1_wins, 2);
    EXPECT_GE(a.dizzy_ticks, 299) << "the window ran out";
    EXPECT_GE(a.window_ticks, 299);
    EXPECT_LE(a.window_ticks, 305);
    EXPECT_TRUE(a.fell);
    EXPECT_TRUE(a.posed);
    EXPECT_TRUE(a.looped);
    EXPECT_TRUE(a.select);
    EXPECT_EQ(count_of(11) + count_of(12), 1) << "the prompt's call";

    // The second match from a fresh start-up too: what the first left loaded would shorten its
    // loading, and the fighters' and the arena's processes would meet the first round at other
    // phases, with other random draws.
    TearDown();
    SetUp();
    const seen b = play(false);
    ASSERT_EQ(a.hashes.size(), b.hashes.size());
    for (size_t i = 0; i < a.hashes.size(); ++i)
        ASSERT_EQ(a.hashes[i], b.hashes[i]) << "tick " << i;
}

} // namespace
