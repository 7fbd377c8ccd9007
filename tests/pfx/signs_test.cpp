// The fighting-style signs over the disc's own art: style sections in the players' slots, the
// sign processes run by the real process walk, one tick at a time.
#include "fight/fight_styles.h"
#include "fight/game.h"
#include "pfx/fx.h"
#include "render/display.h"
#include "rig/plyr.h"
#include "rig/plyr_table.h"
#include "tests/render/Flat2DFixture.h"

#include <vector>

namespace {

constexpr s32 kFighter = 11; // sign slot 2: a style sign 149 wide

// Runs the sign code with both players as the same fighter. Each test starts with equal life, no
// game over and the finishing-move flags cleared, so a test that wants the finishing-move sign has
// to set that state itself.
class Signs : public Flat2D {
  protected:
    void SetUp() override {
        Flat2D::SetUp();
        screen_width = 640;
        screen_height = 480;
        // Cleared before anything else runs, so no player data left by another test is in reach
        // while the signs are made.
        p1_pdata = p2_pdata = nullptr;
        p1_char = p2_char = kFighter;
        f_galdreth_available = f_game_over = fight_on = 0;
        p1_life = p2_life = 100.0f;
        for (s32 p = 0; p < 2; ++p)
            for (s32 n = 0; n < 3; ++n) {
                // The upper 16 bits of the art id are the section id; the shift drops the rest,
                // and the manifest is then searched by that section.
                const u32 id = fstyle_table[plyr_table[kFighter].styles[n]].sign_artid >> 16;
                const content::manifest_member* m = member_of_section(id);
                // A fatal failure here ends SetUp, and gtest then skips the test body but still
                // runs TearDown.
                ASSERT_NE(m, nullptr) << std::hex << id;
                ASSERT_TRUE(load_section_bytes(u32(fstyle_sign_slot(p, n)), content::build_member(*m)));
            }
        // Called once all six slots are filled, because the signs are built from the art in those
        // slots.
        load_fstyle_signs(0, kFighter);
        load_fstyle_signs(1, kFighter);
    }
    void TearDown() override {
        // The signs go before their sections are unloaded, so no sign is left pointing at art that
        // has been released.
        kill_all_fstyle_signs();
        for (s32 p = 0; p < 2; ++p)
            for (s32 n = 0; n < 3; ++n) unload_section(u32(fstyle_sign_slot(p, n)));
        Flat2D::TearDown();
    }
    // Goes through the item handle and not a kept pointer, so an object that has been destroyed
    // reads as null. The cast relies on the header standing at the start of screen_obj.
    static screen_obj* stance(s32 p, s32 n) {
        return reinterpret_cast<screen_obj*>(qxitem_get(&player_stances[p][n]));
    }
    static s32 width(s32 n) { return fstyle_table[plyr_table[kFighter].styles[n]].sign_width; }
    // One game tick: the process walk first, then the frees that were put off while it ran.
    static void tick() {
        qxproc_dispatch();
        do_delayed_mem_frees();
    }
    // The shown sign's x after each tick until player p's sign process ends.
    static std::vector<s32> run(s32 p) {
        std::vector<s32> xs;
        // The process is looked up before each tick, so with no process running the result is
        // empty, and the tick in which the process ends still adds an entry. The cap of 200 keeps
        // a sign that never settles from hanging the test.
        for (s32 i = 0; i < 200 && find_qxproc_pid(PID_FSTYLE_SIGN + u32(p)); ++i) {
            tick();
            // 9999 marks a tick after which no sign is shown, a value no resting or sliding place
            // comes near.
            xs.push_back(fstyle_sign_shown(p) ? fstyle_sign_shown(p)->x : 9999);
        }
        return xs;
    }
    // A sign counts as visible when it is linked into the screen list; hidden signs exist but are
    // not linked. The const_cast only suits the lookup's signature.
    static bool on_screen(const screen_obj* o) {
        return find_in_qxlist(const_cast<qxhdr*>(&o->header), &screen_obj_list) != nullptr;
    }
    // The screen list's objects in drawing order.
    static std::vector<const screen_obj*> order() {
        std::vector<const screen_obj*> v;
        for (qxptr* n = first_qxptr(&screen_obj_list); n; n = next_qxptr(n))
            v.push_back(reinterpret_cast<const screen_obj*>(n->object));
        return v;
    }
};

// SetUp has already made the signs, so this checks its result: one object per player and style,
// with the width the style table gives, and none of them linked for drawing yet.
TEST_F(Signs, TheSignsAreMadeHiddenFromTheStyleSections) {
    for (s32 p = 0; p < 2; ++p)
        for (s32 n = 0; n < 3; ++n) {
            const screen_obj* s = stance(p, n);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->oid, OID_FSTYLE_SIGN);
            EXPECT_EQ(s->quad->width, width(n));
            EXPECT_FALSE(on_screen(s));
        }
    // Pins the width that the positions in the other tests are worked out from.
    EXPECT_EQ(width(2), 149);
}

TEST_F(Signs, ASignSlidesInToItsRestAndHangsOnItsSkewer) {
    show_fighting_style(2, 0);
    show_fighting_style(2, 1);
    ASSERT_NE(find_qxproc_pid(PID_FSTYLE_SIGN), nullptr);
    // The slide starts just off the left edge at -149 and moves 30 a tick: -119, -89, -59, -29, 1.
    // The next step would reach 31, so it stops at the rest position, 20.
    EXPECT_EQ(run(0), (std::vector<s32>{-119, -89, -59, -29, 1, 20}));
    // The second player's sign rests with its right edge at 625, so x is 476. It has arrived too,
    // since each tick in run(0) walks both players' processes.
    EXPECT_EQ(fstyle_sign_shown(1)->x, 625 - 149);
    struct row {
        s32 p, skewer_x, tip_x;
        f32 scale;
        u32 tip_flags;
    };
    // For the first player the tip sits 10 past the sign's right edge: 20 + 149 + 10 = 179. For
    // the second the skewer starts 10 left of the sign, at 476 - 10 = 466, and the mirrored tip is
    // another 16 to the left, at 450.
    for (const row& r : {row{0, 0, 179, 22.375f, 0u}, row{1, 466, 450, 21.0f, SCREEN_OBJ_MIRRORED}}) {
        const screen_obj* sign = fstyle_sign_shown(r.p);
        const auto* skewer = reinterpret_cast<screen_obj*>(qxitem_get(r.p ? &p2_skewer_item : &p1_skewer_item));
        const auto* tip = reinterpret_cast<screen_obj*>(qxitem_get(r.p ? &p2_skewer_tip_item : &p1_skewer_tip_item));
        ASSERT_TRUE(sign && skewer && tip) << r.p;
        EXPECT_EQ(sign, stance(r.p, 2));
        EXPECT_EQ(sign->y, 32);
        EXPECT_EQ(skewer->oid, OID_SKEWER + u32(r.p));
        EXPECT_EQ(skewer->x, r.skewer_x) << r.p;
        EXPECT_EQ(skewer->scale_x, r.scale) << r.p;
        // Centres the skewer on the sign's height, halving each height as an integer.
        EXPECT_EQ(skewer->y, 32 + sign->quad->height / 2 - skewer->quad->height / 2);
        EXPECT_EQ(tip->x, r.tip_x) << r.p;
        EXPECT_EQ(tip->y, skewer->y - 1);
        EXPECT_EQ(tip->flags & SCREEN_OBJ_MIRRORED, r.tip_flags);
        const auto o = order();
        const auto at = std::find(o.begin(), o.end(), sign);
        // Keeps the two reads before the sign inside the list.
        ASSERT_GE(at - o.begin(), 2);
        // Later objects are drawn over earlier ones, so tip, skewer, sign in that order lets the
        // sign cover the skewer and the skewer cover the tip.
        EXPECT_EQ(*(at - 1), skewer);
        EXPECT_EQ(*(at - 2), tip);
    }
}

TEST_F(Signs, QuickChangesLeaveTheLastSignAndTheOthersSlideOutFromWhereTheyStood) {
    show_fighting_style(0, 0);
    tick();
    tick();
    tick();
    const s32 first_x = fstyle_sign_shown(0)->x;
    // Three ticks of 30 from a start one sign width left of the screen, so the sign is still on
    // its way in when the style changes.
    EXPECT_EQ(first_x, -width(0) + 90);
    show_fighting_style(1, 0);
    tick();
    // The old sign stays the shown one while it leaves, and it turns back from where it stood
    // instead of first finishing its way in.
    EXPECT_EQ(fstyle_sign_shown(0), stance(0, 0));
    EXPECT_EQ(fstyle_sign_shown(0)->x, first_x - 30);
    // Before the first has left, the third change restarts the slide again.
    show_fighting_style(2, 0);
    tick();
    // The slide out carries on from the last position, another 30 to the left, without a jump.
    EXPECT_EQ(fstyle_sign_shown(0)->x, first_x - 60);
    run(0);
    EXPECT_EQ(fstyle_sign_shown(0), stance(0, 2));
    EXPECT_EQ(fstyle_sign_shown(0)->x, 20);
    EXPECT_TRUE(on_screen(stance(0, 2)));
    EXPECT_FALSE(on_screen(stance(0, 0)));
    // Style 1 was overtaken before its turn came, so only the last style asked for is left on the
    // screen.
    EXPECT_FALSE(on_screen(stance(0, 1)));
    // The same style again changes nothing.
    show_fighting_style(2, 0);
    EXPECT_EQ(find_qxproc_pid(PID_FSTYLE_SIGN), nullptr);
}

TEST_F(Signs, TheBossAndBadArgumentsShowNothing) {
    // Style 4, style -1 and player 2 are turned away before a process is made, for either player.
    show_fighting_style(4, 0);
    show_fighting_style(-1, 0);
    show_fighting_style(0, 2);
    EXPECT_EQ(find_qxproc_pid(PID_FSTYLE_SIGN), nullptr);
    EXPECT_EQ(find_qxproc_pid(PID_FSTYLE_SIGN + 1), nullptr);
    p1_char = 8;
    show_fighting_style(0, 0);
    // Character 8 does get a process, but it ends in its first tick with no sign shown, hence the
    // single entry.
    EXPECT_EQ(run(0).size(), 1u);
    EXPECT_EQ(fstyle_sign_shown(0), nullptr);
}

TEST_F(Signs, TheWinnersSameStyleBringsTheFinishingMoveSign) {
    show_fighting_style(1, 0);
    run(0);
    f_galdreth_available = f_game_over = 1;
    p2_life = 0.0f;
    // With the game over, only the player whose opponent has no life left qualifies.
    EXPECT_EQ(can_i_do_galdreth_now(0), 1);
    EXPECT_EQ(can_i_do_galdreth_now(1), 0);
    // Asking for the style already shown would normally do nothing; in this state it starts a
    // process that swaps in the finishing-move sign.
    show_fighting_style(1, 0);
    const std::vector<s32> xs = run(0);
    screen_obj* g = fstyle_sign_shown(0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->oid, OID_GALDRETH_SIGN);
    EXPECT_EQ(g->quad->width, GALDRETH_SIGN_WIDTH);
    EXPECT_EQ(g->x, 20);
    EXPECT_FALSE(on_screen(stance(0, 1)));
    EXPECT_EQ(f_p1_showing_galdredreth, 1u);
    // A longer skewer than the 22.375 that goes with the 149 wide sign.
    EXPECT_EQ(reinterpret_cast<screen_obj*>(qxitem_get(&p1_skewer_item))->scale_x, 23.375f);
    ASSERT_FALSE(xs.empty());
    qxitem first;
    // A handle is kept because the object is destroyed later on; reading through g by then would
    // touch freed memory, while the handle reads null.
    qxitem_set(&first, &g->header);
    // A style change takes it off; the style sign comes back without it, and the next show of
    // the finishing-move sign replaces (destroys) the first.
    show_fighting_style(1, 0);
    run(0);
    EXPECT_EQ(fstyle_sign_shown(0), stance(0, 1));
    EXPECT_EQ(f_p1_showing_galdredreth, 0u);
    EXPECT_EQ(f_p1_show_galdreth_off, 0u);
    show_fighting_style(1, 0);
    run(0);
    EXPECT_EQ(fstyle_sign_shown(0)->oid, OID_GALDRETH_SIGN);
    EXPECT_EQ(qxitem_get(&first), nullptr);
}

TEST_F(Signs, TheClearProcessesSlideBothSignsOut) {
    show_fighting_style(0, 0);
    show_fighting_style(0, 1);
    run(0);
    run(1);
    proc_create(p_clear_fstyle_signs, 0x2079);
    // Runs until no process of any kind is left, with 40 ticks as the limit, so whatever the
    // clearing process starts has to finish as well.
    for (s32 i = 0; i < 40 && active_proc_list; ++i) tick();
    EXPECT_EQ(active_proc_list, nullptr);
    EXPECT_EQ(fstyle_sign_shown(0), nullptr);
    EXPECT_EQ(fstyle_sign_shown(1), nullptr);
    EXPECT_FALSE(on_screen(stance(0, 0)));
    EXPECT_EQ(qxitem_get(&p1_skewer_item), nullptr);
}

} // namespace
