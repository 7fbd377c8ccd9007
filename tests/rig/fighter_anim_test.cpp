// The real start-up and main loop with the built-in disc's fighter played by an animation
// process: the stance, a cross-fade into the walk, a mirrored pass, the order of the rig's
// processes within a tick, and a paused game drawing the same pose frame after frame.
// GAME_TEST_DUMP=<prefix> writes the frames grabbed as TGA files.
#include "assets/qx_catalogue.h"
#include "assets/qx_fileinfo.h"
#include "assets/section.h"
#include "platform/gx/GXFrame.h"
#include "platform/host/HostScreenshot.h"
#include "rig/anim_proc.h"
#include "rig/bone_hierarchy.h"
#include "rig/bones.h"
#include "rig/morph.h"
#include "tests/kernel/MainFixture.h"
#include "tests/support/FighterLights.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr u8 kBg[3] = {20, 30, 90};
qxitem g_fighter;
qxpdata_anim* g_player = nullptr;
void* g_style[100];

f32 p_animated_fighter_top() {
    maintest::make_lit_screen(kBg);
    fighterlights::light_screen_for_fighters();
    load_ssf(qx_catalogue_find_directory("wedrix.ssf"));
    load_section(2, qx_catalogue_find("wedrix.sec"));
    anim_table table = {g_style, 100};
    load_anim_section(qx_catalogue_find("karate_anims.sec"), &table);
    const section_table_entry& ste = section_slots[2].ste;
    qxobj* o = ste.processed ? load_model_from_slot(ste.id << 16 | 1, 0x1001, 2) : nullptr;
    qxpdata_anim* p = nullptr;
    if (o && g_style[0] && build_bones_tbl(o, human_face10_bones) &&
        create_qxproc_anim(PID_ANIM, p_animate, &p)) {
        o->light_mask = 0x10;
        o->pos = {0.0f, -0.88f, 3.0f};
        o->motion_flags |= QXOBJ_POS_DIRTY;
        o->mirror_bone_table = &flipped_human_bones;
        insert_fgnd_qxobj(o);
        qxitem_set(&g_fighter, &o->header);
        qxitem_set(&p->obj, &o->header);
        set_anim_script(p, static_cast<const qxa_hdr*>(g_style[0]), ANIM_MODE_LOOP);
        g_player = p;
    }
    for (;;)
        qxproc_sleep(1.0f);
}

class FighterAnim : public maintest::MainStartup {
  protected:
    void SetUp() override {
        MainStartup::SetUp();
        qxitem_clear(&g_fighter);
        g_player = nullptr;
        ASSERT_EQ(start(), 1) << startup_output_;
        gamelogic_jump(0, p_animated_fighter_top);
        for (s32 pass = 0; pass < 60 && !g_player; ++pass)
            main_loop_pass();
        Passes(2);
        ASSERT_NE(fighter(), nullptr) << "the fighter's model, bones or animations did not load";
        ASSERT_NE(g_player, nullptr);
    }
    void TearDown() override {
        pause_procs = 0;
        qxproc_trace_enable(false);
        if (qxobj* o = fighter()) destroy_qxobj(o);
        for (u32 slot = 0; slot < NUM_SECTION_SLOTS; ++slot)
            unload_section(slot);
        unload_current_ssf();
        reset_ani_data_space();
        destroy_qxptrs(ambient_light_list);
        ambient_light_list = nullptr;
        qxitem_clear(&g_fighter);
        MainStartup::TearDown();
    }
    static qxobj* fighter() { return reinterpret_cast<qxobj*>(qxitem_get(&g_fighter)); }
    static void Passes(s32 n) {
        for (s32 i = 0; i < n; ++i)
            main_loop_pass();
    }
    static const qxa_hdr* Style(u32 row) { return static_cast<const qxa_hdr*>(g_style[row]); }
};

struct frame {
    std::vector<u8> rgb;
    int w = 0, h = 0;
    bool figure(int x, int y) const {
        const u8* p = &rgb[(size_t(y) * w + x) * 3];
        for (int c = 0; c < 3; ++c)
            if (std::abs(p[c] - kBg[c]) > 3) return true;
        return false;
    }
    int figure_pixels() const {
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                n += figure(x, y);
        return n;
    }
};

frame grab(const std::string& what) {
    frame f;
    EXPECT_TRUE(grab_frame(what, &f.rgb, &f.w, &f.h));
    return f;
}

// Pixels inside one silhouette and outside the other; with mirror, b is flipped: column x of a
// is column sum - x of b.
int silhouette_difference(const frame& a, const frame& b, bool mirror = false, int sum = 0) {
    int n = 0;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) {
            const int bx = mirror ? sum - x : x;
            const bool in_b = bx >= 0 && bx < b.w && b.figure(bx, y);
            n += a.figure(x, y) != in_b;
        }
    return n;
}

TEST_F(FighterAnim, StanceCrossFadesIntoTheWalk) {
    g_player->cur.rate = 0.0f; // the stance held at its first frame
    Passes(2);
    const frame stance = grab("anim_stance");
    const int size = stance.figure_pixels();
    ASSERT_GT(size, 1000);
    transition_to_anim_script(g_player, Style(5), ANIM_MODE_LOOP, 0.1f);
    g_player->cur.rate = 0.0f;
    g_player->cur.frame = 8.0f; // the walk's stride, legs apart
    Passes(3);
    EXPECT_GT(g_player->xfade, 0.3f);
    EXPECT_LT(g_player->xfade, 0.5f);
    const frame blend = grab("anim_crossfade");
    Passes(8);
    EXPECT_EQ(g_player->xfade, 1.0f);
    const frame walk = grab("anim_walk");
    // The cross-fade lies between the stance and the walk.
    const int stance_walk = silhouette_difference(stance, walk);
    EXPECT_GT(stance_walk, size / 20);
    EXPECT_GT(silhouette_difference(stance, blend), size / 100);
    EXPECT_GT(silhouette_difference(blend, walk), size / 100);
    EXPECT_LT(silhouette_difference(stance, blend), stance_walk);
    EXPECT_LT(silhouette_difference(blend, walk), stance_walk);
    // Walking on moves the figure's legs every frame.
    g_player->cur.rate = 1.0f;
    Passes(4);
    EXPECT_GT(silhouette_difference(walk, grab("anim_walk_on")), size / 100);
}

TEST_F(FighterAnim, MirroredPassIsTheMirrorImage) {
    g_player->cur.rate = 0.0f;
    Passes(2);
    const frame plain = grab("anim_stance");
    // The object stands at x = 0, in the middle of the screen.
    const int middle = plain.w - 1;
    fighter()->state_flags |= QXOBJ_MIRRORED;
    Passes(2);
    const frame mirrored = grab("anim_stance_mirrored");
    const int size = plain.figure_pixels();
    EXPECT_GT(silhouette_difference(plain, mirrored), size / 20) << "the stance is not symmetric";
    // Flipped about the screen's middle (give or take a pixel of rasterisation), the mirrored
    // figure covers the plain one.
    int best = size;
    for (int sum = middle - 4; sum <= middle + 4; ++sum)
        best = std::min(best, silhouette_difference(plain, mirrored, true, sum));
    EXPECT_LT(best, size / 25);
}

TEST_F(FighterAnim, RigProcessesRunInTheirOrderAndAPauseHoldsThePose) {
    qxproc_trace_clear();
    qxproc_trace_enable(true);
    Passes(2);
    qxproc_trace_enable(false);
    const u32 tick = qxproc_trace_tick();
    std::vector<u32> ran;
    for (u32 i = 0; i < qxproc_trace_count(); ++i) {
        const qxtrace_entry* e = qxproc_trace_entry(i);
        if (e->tick == tick && e->event == QXTRACE_RAN) ran.push_back(e->pid);
    }
    auto at = [&](u32 pid) {
        for (size_t i = 0; i < ran.size(); ++i)
            if (ran[i] == pid) return int(i);
        return -1;
    };
    const int anim = at(PID_ANIM), obj = at(PID_OBJ), morph = at(PID_MORPH),
              bones = at(PID_BONE_HIERARCHY);
    ASSERT_GE(anim, 0);
    EXPECT_LT(anim, obj);
    EXPECT_LT(obj, morph);
    EXPECT_LT(morph, bones);

    // Paused: nothing steps, two frames in a row draw the same pose.
    g_player->cur.rate = 1.0f;
    pause_procs = 1;
    Passes(1);
    const frame a = grab("anim_paused_a");
    const f32 held = g_player->cur.frame;
    Passes(1);
    const frame b = grab("anim_paused_b");
    EXPECT_EQ(g_player->cur.frame, held);
    EXPECT_EQ(a.rgb, b.rgb);
    pause_procs = 0;
    Passes(2);
    EXPECT_GT(g_player->cur.frame, held);
}

} // namespace
