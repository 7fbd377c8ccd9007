// The ice temple, lava shrine, ruins, portal and dragonfly start functions on their arenas of the
// built-in disc: the processes they make, the icebergs' wrap, the stalagmites' sheen, the
// tornado's crossings, the dust devil's wandering, the portal's lightning, the mountains and the
// bird's pass sound.
#include "assets/qx_fileinfo.h"
#include "assets/section.h"
#include "assets/section_format.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_sobj.h"
#include "platform/kit3d/RpGeometry.h"
#include "platform/kit3d/RpLight.h"
#include "platform/kit3d/RwFrame.h"
#include "render/display.h"
#include "render/uvscrollgcn.h"
#include "rig/morph.h"
#include "rig/qx_anim.h"
#include "sound/snd_req.h"
#include "stage/bgnd.h"
#include "stage/bgnd2.h"
#include "stage/cam.h"
#include "tests/stage/BgndFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace {

using bgndtest::BgndScreen;
using bgndtest::live_procs;
using bgndtest::objects_with_oid;

using proc_key = std::tuple<u32, s32, const void*>; // id, priority, stack kind's table
const std::set<u32> kArenaPids = {0x8107, 0x3020, 0x601A, 0x2021, 0x3013, 0x3014, 0x3011, 0x5002,
                                  0x300D, 0x3009, 0x300A, 0x3005, 0x3010, 0x301F};

std::vector<qxproc*> procs_with_pid(u32 pid) {
    std::vector<qxproc*> v;
    for (qxproc* p : live_procs())
        if (p->pid == pid) v.push_back(p);
    return v;
}

bool hidden(const qxobj* o) {
    return o->state_flags & QXOBJ_HIDDEN;
}

template <class T> T* data_of(u32 pid) {
    qxproc* p = find_qxproc_pid(pid);
    return p ? reinterpret_cast<T*>(pdata_of_proc(p)) : nullptr;
}

qxobj* obj_of(const qxitem& item) {
    return reinterpret_cast<qxobj*>(qxitem_get(&item));
}

// While it lives, the art is missing from its loaded section (its row points past the end).
class art_gone {
  public:
    explicit art_gone(u32 art) : row_(const_cast<sec_dir_entry*>(get_dir_entry_for_artid(art))) {
        if (row_) {
            saved_ = row_->offset;
            row_->offset = 0xFFFFFF00u;
        }
    }
    ~art_gone() {
        if (row_) row_->offset = saved_;
    }
    bool found() const { return row_ != nullptr; }

  private:
    sec_dir_entry* row_;
    u32 saved_ = 0;
};

std::vector<std::pair<u32, u32>> g_sounds; // sound, exec tick
void trace_sound(u32 sound) {
    g_sounds.push_back({sound, exec_tick_ctr});
}
s32 sounds_of(u32 first, u32 last) {
    s32 n = 0;
    for (const auto& [s, tick] : g_sounds) n += s >= first && s <= last;
    return n;
}

class ArenaSkies : public BgndScreen {
  protected:
    void SetUp() override {
        BgndScreen::SetUp();
        g_sounds.clear();
        snd_req_set_test_hook(trace_sound);
    }
    void TearDown() override {
        snd_req_set_test_hook(nullptr);
        game_speed = 1.0f;
        dragonfly_bird_sound_played = 0;
        turn_display_on();
        BgndScreen::TearDown();
    }
    // Loads arena n in a fresh screen; the arena processes it made, counted by kind.
    std::map<proc_key, s32> load(s32 n, std::function<void()> before_start = nullptr) {
        std::map<proc_key, s32> made;
        unload_section(BGND_SECTION_SLOT);
        run_top([&] {
            const std::set<qxproc*> before = live_procs();
            if (before_start) {
                // The section first, so that art can be taken out of it before the start.
                load_ssf(bgnd_table[n].section->home);
                load_section(BGND_SECTION_SLOT, bgnd_table[n].section);
                before_start();
            } else {
                load_background(n);
            }
            for (qxproc* p : live_procs())
                if (!before.count(p) && kArenaPids.count(p->pid))
                    ++made[{p->pid, p->priority, p->header.vtbl}];
        }, 0);
        return made;
    }
    // Long runs that look at no picture skip drawing it.
    static void undrawn() { turn_display_off(); }
    static void passes(s32 n) {
        for (s32 i = 0; i < n; ++i) main_loop_pass();
    }
};

const void* tiny() { return &vtbl_qxproc_tinystack; }

TEST_F(ArenaSkies, EachStartMakesTheProcessesOfItsList) {
    struct Case {
        s32 arena;
        std::map<proc_key, s32> procs;
    };
    const Case cases[] = {
        {6, {{{0x3020, 28, tiny()}, 1}, {{0x601A, 28, tiny()}, 1}}},
        {14, {{{0x8107, 27, tiny()}, 1}, {{0x2021, 14, tiny()}, 2}}},
        // The wing beat and the two smokes play (animation processes are tiny-stack coroutines).
        {3, {{{0x5002, 10, tiny()}, 3}, {{0x8107, 27, tiny()}, 1}, {{0x3005, 14, tiny()}, 1},
             {{0x3010, 28, tiny()}, 1}, {{0x301F, 28, tiny()}, 1}}},
        {10, {{{0x300D, 28, tiny()}, 1}, {{0x8107, 27, tiny()}, 1}, {{0x3009, 28, tiny()}, 2},
              {{0x300A, 28, tiny()}, 1}}},
        // The ruins load no animations of their own: after the dragonfly's, the tornado and the
        // colossus play none.
        {15, {{{0x3013, 28, tiny()}, 1}, {{0x8107, 27, tiny()}, 1}, {{0x3014, 28, tiny()}, 1},
              {{0x3011, 28, tiny()}, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arena);
        EXPECT_EQ(load(c.arena), c.procs);
    }
    for (void* a : bgnd_animations) EXPECT_EQ(a, nullptr);
}

TEST_F(ArenaSkies, IcebergBeyond100WrapsOnTheNextTick) {
    load(6);
    auto* d = data_of<qxpdata_icebergs>(0x3020);
    ASSERT_NE(d, nullptr);
    for (qxsobj* s : d->iceberg) ASSERT_NE(s, nullptr);
    qxsobj* berg = d->iceberg[0]; // 0.03 a tick
    EXPECT_FLOAT_EQ(berg->vel.x, 0.03f);
    EXPECT_TRUE(berg->motion_flags & QXOBJ_VELOCITY);
    qxsobj* slow = d->iceberg[2]; // 0.01 a tick
    berg->pos.x = 100.05f;
    slow->pos.x = 99.9f;
    main_loop_pass();
    EXPECT_NEAR(berg->pos.x, -150.0f, 0.031f);
    EXPECT_NEAR(slow->pos.x, 99.91f, 1e-3f);
    for (s32 i = 0; i < 20; ++i) main_loop_pass(); // it drifts on from -150
    EXPECT_GT(berg->pos.x, -150.0f + 0.5f);
    EXPECT_LT(slow->pos.x, -149.0f); // passed 100 on its own and wrapped
}

TEST_F(ArenaSkies, StalagmiteSheenTurnsWithTheCameraHeading) {
    load(6);
    auto* d = data_of<qxpdata_stalagmites>(0x601A);
    ASSERT_NE(d, nullptr);
    uv_scroll_data* s = d->scroll[0];
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->geometry, nullptr);
    const f32 u0 = s->geometry->texCoords[0][0].u;
    passes(2); // the second-pass scroll stopped, then every tick
    EXPECT_EQ(s->u_speed_2, 0.0f);
    qxobj* cam = bgndtest::make_camera_object({0, 3, -8}, {0, 0, 0});
    ASSERT_NE(cam, nullptr);
    const struct {
        f32 heading, offset;
    } cases[] = {{0.0f, 0.5f}, {kQxPi / 2, 0.25f}, {kQxPi, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heading);
        cam->ang.y = c.heading;
        main_loop_pass();
        f32 got = s->matrix_2.pos.x + u0;
        // Half a turn lands on either side of the seam: the same sheen.
        if (c.offset == 0.0f && got > 0.5f) got -= 1.0f;
        EXPECT_NEAR(got, c.offset, 0.01f);
    }
}

TEST_F(ArenaSkies, TornadoLegsAndItsHiddenGap) {
    load(15);
    undrawn();
    auto* d = data_of<qxpdata_tornado>(0x3013);
    ASSERT_NE(d, nullptr);
    qxobj* tornado = obj_of(d->tornado);
    qxobj* debris = obj_of(d->debris);
    ASSERT_TRUE(tornado && debris);
    // Both drawn in the sky's translucent pass, never culled, the debris in front.
    for (auto [o, bias] : {std::pair{tornado, 700.0f}, std::pair{debris, 680.0f}}) {
        const qxsobj* s = obj_find_sobj_by_id(o, 1);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->sort_bias, bias);
        EXPECT_EQ(s->render_flags & (QXSOBJ_NO_ZWRITE | QXSOBJ_NEVER_CULLED), QXSOBJ_NO_ZWRITE | QXSOBJ_NEVER_CULLED);
        EXPECT_EQ(o->light_mask, 0u);
    }
    // Runs of equal velocity while shown, and hidden ticks.
    std::vector<std::pair<RwV3d, s32>> legs;
    std::vector<s32> gaps;
    bool was_hidden = false;
    for (s32 t = 0; t < 2700; ++t) {
        main_loop_pass();
        EXPECT_EQ(hidden(tornado), hidden(debris));
        if (hidden(tornado)) {
            if (!was_hidden) gaps.push_back(0);
            ++gaps.back();
        } else if (!was_hidden && !legs.empty() && legs.back().first.x == tornado->vel.x &&
                   legs.back().first.z == tornado->vel.z) {
            ++legs.back().second;
        } else {
            legs.push_back({tornado->vel, 1});
        }
        was_hidden = hidden(tornado);
        if (!hidden(tornado)) {
            // The debris rides on bone 6, 0.05 a tick along the path.
            EXPECT_NEAR(std::hypot(tornado->vel.x, tornado->vel.z), 0.05f, 1e-4f);
        }
    }
    ASSERT_GE(legs.size(), 3u);
    ASSERT_GE(gaps.size(), 1u);
    // 30 / 0.05, 14.42 / 0.05 and 83 / 0.05 ticks; the first tick of a leg may show the leg before.
    EXPECT_NEAR(legs[0].second, 600, 1);
    EXPECT_NEAR(legs[1].second, 288, 1);
    EXPECT_NEAR(legs[2].second, 1660, 1);
    EXPECT_EQ(gaps[0], 60);
    EXPECT_LT(tornado->pos.x, -40.0f); // back near the start
}

TEST_F(ArenaSkies, WithoutEitherTornadoModelNothingIsHidden) {
    for (u32 art : {0x1070002u, 0x1070003u}) {
        SCOPED_TRACE(art);
        qxobj* other = nullptr;
        load(15, [&] {
            art_gone gone(art);
            ASSERT_TRUE(gone.found());
            bgnd_obj = load_model(bgnd_table[15].model, OID_BGND);
            if (bgnd_obj) insert_fgnd_qxobj(bgnd_obj);
            start_templeruins(&bgnd_table[15]);
            for (u32 oid : {0x300Eu, 0x300Fu})
                for (qxobj* o : objects_with_oid(oid)) other = o;
        });
        EXPECT_EQ(find_qxproc_pid(0x3013), nullptr);
        if (other) {
            EXPECT_FALSE(hidden(other));
        }
    }
}

TEST_F(ArenaSkies, DustDevilWandersEachLocationForItsTicks) {
    load(15);
    undrawn();
    auto* d = data_of<qxpdata_ddevil>(0x3014);
    ASSERT_NE(d, nullptr);
    // Each time the loop starts: where, and how long until the sinking starts.
    struct stay {
        s32 location;
        s32 ticks;
    };
    std::vector<stay> stays;
    s32 started = -1;
    const morph_script* last = nullptr;
    for (s32 t = 0; t < 1600; ++t) {
        main_loop_pass();
        const morph_script* now = d->top_morph->script;
        if (now != last && now == &ddevil_top_loop_script) {
            const qxobj* top = obj_of(d->top);
            const qxobj* bottom = obj_of(d->bottom);
            ASSERT_TRUE(top && bottom);
            EXPECT_NEAR(bottom->pos.y - top->pos.y, 0.25f, 1e-4f);
            const f32 dx0 = top->pos.x - ddevil_locations[0].pos.x, dz0 = top->pos.z - ddevil_locations[0].pos.z;
            stays.push_back({dx0 * dx0 + dz0 * dz0 < 4.0f ? 0 : 1, 0});
            started = t;
        }
        if (now != last && now == &ddevil_top_end_script && started >= 0) stays.back().ticks = t - started;
        last = now;
    }
    ASSERT_GE(stays.size(), 2u);
    std::set<s32> seen;
    for (const stay& s : stays) {
        if (s.ticks == 0) continue; // still wandering at the end
        const s32 wander = ddevil_locations[s.location].wander_ticks;
        // Its ticks, then on to the loop's end (one back-and-forth of 58 frames at most).
        EXPECT_GE(s.ticks, wander);
        EXPECT_LT(s.ticks, wander + 60);
        seen.insert(s.location);
    }
    EXPECT_FALSE(seen.empty());
}

TEST_F(ArenaSkies, DustDevilKeepsCyclingAtAFractionalRateAndGameSpeed12) {
    load(15);
    undrawn();
    auto* d = data_of<qxpdata_ddevil>(0x3014);
    ASSERT_NE(d, nullptr);
    game_speed = 1.2f;
    s32 ends = 0;
    const morph_script* last = nullptr;
    for (s32 t = 0; t < 1400; ++t) {
        // The loop at a rate that steps over its end frame.
        if (d->top_morph->script == &ddevil_top_loop_script && d->top_morph->rate > 0.0f)
            d->top_morph->rate = 0.7f;
        main_loop_pass();
        const morph_script* now = d->top_morph->script;
        ends += now != last && now == &ddevil_top_end_script;
        last = now;
    }
    EXPECT_GE(ends, 2);
}

class ArenaPortal : public ArenaSkies {
  protected:
    void SetUp() override {
        ArenaSkies::SetUp();
        load(10);
        for (qxproc* p : procs_with_pid(0x3009)) qxhdr_destroy(&p->header); // the arena's own bolts
        bolt_ = objects_with_oid(0x3004).at(0);
    }
    void TearDown() override {
        portal_direct_light_ptr = saved_[0];
        portal_char_direct_light_ptr = saved_[1];
        ArenaSkies::TearDown();
    }
    qxproc* start_bolt(qxobj* bolt) {
        qxhdr* data = nullptr;
        qxproc* p = start_bgnd_proc(PROC_PORTAL_LIGHTNING, p_portal_lightning,
                                    sizeof(qxpdata_portal_lightning), &data);
        auto* d = reinterpret_cast<qxpdata_portal_lightning*>(data);
        if (!d) return nullptr;
        qxitem_set(&d->bolt, &bolt->header);
        d->x_range = 50;
        d->z_base = -300;
        d->z_range = 50;
        hide_obj(bolt);
        return p;
    }
    static bool white(const RpLight* l) { return l && RpLightGetColor(l)->red == 1.0f; }
    qxobj* bolt_ = nullptr;
    RpLight* saved_[2] = {portal_direct_light_ptr, portal_char_direct_light_ptr};
};

TEST_F(ArenaPortal, LightningWaitsForTheLightsThenFlashesBothFor20Ticks) {
    ASSERT_NE(portal_direct_light_ptr, nullptr);
    ASSERT_NE(portal_char_direct_light_ptr, nullptr);
    const qxitem lights[2] = {portal_direct_light_obj_item, portal_char_direct_light_obj_item};
    qxitem_clear(&portal_direct_light_obj_item);
    qxitem_clear(&portal_char_direct_light_obj_item);
    ASSERT_NE(start_bolt(bolt_), nullptr);
    passes(40);
    EXPECT_TRUE(hidden(bolt_));
    EXPECT_EQ(sounds_of(1277, 1278), 0);
    portal_direct_light_obj_item = lights[0];
    portal_char_direct_light_obj_item = lights[1];
    std::vector<bool> flash;
    s32 shown_at = -1;
    for (s32 t = 0; t < 40; ++t) {
        main_loop_pass();
        if (shown_at < 0 && !hidden(bolt_)) shown_at = t;
        flash.push_back(white(portal_direct_light_ptr) && white(portal_char_direct_light_ptr));
    }
    ASSERT_GE(shown_at, 0);
    EXPECT_LE(shown_at, 5); // it looked every 5 ticks
    EXPECT_EQ(sounds_of(1277, 1278), 1);
    std::vector<bool> expect(40, false);
    for (s32 t = 0; t < 20; ++t) expect[shown_at + t] = t < 8 || t >= 16;
    EXPECT_EQ(flash, expect);
    EXPECT_TRUE(hidden(bolt_)); // moved and put away
    const RwRGBAReal* c = RpLightGetColor(portal_direct_light_ptr);
    EXPECT_FLOAT_EQ(c->green, 0.57f);
    ASSERT_EQ(procs_with_pid(0x3009).size(), 1u); // waiting 300 to 599 ticks
}

TEST_F(ArenaPortal, OneLightIsEnoughToStrikeButItsFlashEndsWithTheBackgroundLight) {
    // Only the fighters' light's object: the bolt strikes, and after the first flash the
    // process ends for want of the background light's object, its lights back to normal.
    const qxitem light = portal_direct_light_obj_item;
    qxitem_clear(&portal_direct_light_obj_item);
    ASSERT_NE(start_bolt(bolt_), nullptr);
    s32 white_ticks = 0;
    for (s32 t = 0; t < 30; ++t) {
        main_loop_pass();
        white_ticks += white(portal_char_direct_light_ptr);
    }
    portal_direct_light_obj_item = light;
    EXPECT_EQ(white_ticks, 8);
    EXPECT_EQ(sounds_of(1277, 1278), 1);
    EXPECT_TRUE(procs_with_pid(0x3009).empty());
    EXPECT_FALSE(white(portal_direct_light_ptr));
    EXPECT_FALSE(white(portal_char_direct_light_ptr));
}

TEST_F(ArenaPortal, BoatRocksAndBobsAndTheHeadFloats) {
    auto* boat = data_of<qxpdata_portal_swing>(0x300A);
    auto* head = data_of<qxpdata_portal_swing>(0x300D);
    ASSERT_TRUE(boat && head && boat->part[0] && head->part[0] && head->part[1]);
    f32 lo = 1e9f, hi = -1e9f, head_lo = 1e9f, head_hi = -1e9f;
    for (s32 t = 0; t < 245; ++t) { // a whole bob of the boat
        main_loop_pass();
        // What is drawn: the sub-objects' frames.
        const f32 y = RwFrameGetMatrix(boat->part[0]->frame)->pos.y;
        lo = std::min(lo, y), hi = std::max(hi, y);
        const f32 hy = RwFrameGetMatrix(head->part[0]->frame)->pos.y;
        head_lo = std::min(head_lo, hy), head_hi = std::max(head_hi, hy);
        EXPECT_EQ(RwFrameGetMatrix(head->part[1]->frame)->pos.y, hy);
    }
    EXPECT_NEAR(lo, -6.89f - 0.5f, 0.05f);
    EXPECT_NEAR(hi, -6.89f + 0.5f, 0.05f);
    EXPECT_GT(head_lo, 19.9f);
    EXPECT_LT(head_hi, 23.01f);
    EXPECT_GT(head_hi - head_lo, 1.0f);
}

TEST_F(ArenaPortal, LightningEndsWithoutAStrikeWhenALightIsMissing) {
    portal_char_direct_light_ptr = nullptr;
    ASSERT_NE(start_bolt(bolt_), nullptr);
    passes(10);
    EXPECT_TRUE(procs_with_pid(0x3009).empty());
    EXPECT_TRUE(hidden(bolt_));
    EXPECT_EQ(sounds_of(1277, 1278), 0);
    EXPECT_FALSE(white(portal_direct_light_ptr));
}

TEST_F(ArenaPortal, TheTwoBoltsStrikeOnTheirOwn) {
    std::vector<qxobj*> bolts = objects_with_oid(0x3004);
    ASSERT_EQ(bolts.size(), 2u);
    qxproc* first = start_bolt(bolts[0]);
    ASSERT_NE(start_bolt(bolts[1]), nullptr);
    ASSERT_NE(first, nullptr);
    // The first bolt goes in the middle of its strike: only its process ends.
    passes(3);
    EXPECT_FALSE(hidden(bolts[0]));
    qxhdr_destroy(&bolts[0]->header);
    passes(25);
    EXPECT_EQ(procs_with_pid(0x3009).size(), 1u);
    EXPECT_TRUE(hidden(bolts[1]));
    EXPECT_EQ(sounds_of(1277, 1278), 2);
}

TEST_F(ArenaSkies, ASecondVisitHidesThePortalsLampsAsTheFirstDid) {
    // The camera outside, looking along lamp 4's normal: the hider hides it.
    const wall_hider_row& row = portal_wall_hider_table[0];
    auto hidden_lamp = [&] {
        bgndtest::make_camera_object({-row.normal.x * 12, 3, -row.normal.z * 12},
                                     {0, std::atan2(row.normal.x, row.normal.z), 0});
        passes(3);
        RpAtomic* a = obj_find_atomic_by_id(bgnd_obj, row.part_id);
        return a && !(RpAtomicGetFlags(a) & rpATOMICRENDER);
    };
    for (s32 visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        load(10);
        EXPECT_TRUE(hidden_lamp());
    }
}

TEST_F(ArenaSkies, DragonflyWithoutItsWingBeatHasNoMountainsAndNoSky) {
    load(3, [] {
        art_gone gone(0xFD0010);
        ASSERT_TRUE(gone.found());
        bgnd_obj = load_model(bgnd_table[3].model, OID_BGND);
        if (bgnd_obj) insert_fgnd_qxobj(bgnd_obj);
        bgnd_sky_obj = nullptr;
        start_dragonfly(&bgnd_table[3]);
    });
    EXPECT_EQ(find_qxproc_pid(0x3005), nullptr);
    EXPECT_EQ(bgnd_sky_obj, nullptr);
    for (const mountain_row& row : mountain_data_table) EXPECT_TRUE(objects_with_oid(row.oid).empty());
    // The fire trails hold still.
    ASSERT_NE(find_qxproc_pid(0x3010), nullptr);
    std::vector<qxobj*> fires = objects_with_oid(0x3021);
    ASSERT_EQ(fires.size(), 2u);
    passes(30);
    for (qxobj* f : fires) EXPECT_EQ(f->ang.z, 0.0f);
}

TEST_F(ArenaSkies, MountainBeyondTheWrapLimitMovesBack6000) {
    load(3);
    auto* d = data_of<qxpdata_mountains>(0x3005);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(bgnd_sky_obj, nullptr);
    qxobj* m = obj_of(d->mountain[0].obj);
    qxobj* still = obj_of(d->mountain[1].obj);
    ASSERT_TRUE(m && still);
    m->vel = still->vel = {0, 0, 0};
    m->pos.x = 2475.5f;
    still->pos.x = 2475.0f;
    main_loop_pass();
    EXPECT_FLOAT_EQ(m->pos.x, -3524.5f);
    EXPECT_FLOAT_EQ(still->pos.x, 2475.0f);
    // Its height: the row's, bobbing with the wing beat.
    auto* wing = reinterpret_cast<qxpdata_anim*>(qxitem_get(&d->wing_beat));
    ASSERT_NE(wing, nullptr);
    main_loop_pass();
    EXPECT_NEAR(m->pos.y, -154.0f + 20.0f * std::sin(0.020944f * wing->cur.frame - 2.35619f), 0.6f);
}

TEST_F(ArenaSkies, BirdSoundsOncePerClosePassAndTheFlagCarriesToTheNextVisit) {
    load(3);
    auto* d = data_of<qxpdata_dragonfly_bird>(0x301F);
    ASSERT_NE(d, nullptr);
    qxobj* bird = obj_of(d->bird);
    ASSERT_NE(bird, nullptr);
    // The first pass of the first visit, from x 0 and z 0.
    passes(5);
    EXPECT_EQ(sounds_of(1374, 1374), 1);
    EXPECT_EQ(dragonfly_bird_sound_played, 1);
    passes(20);
    EXPECT_EQ(sounds_of(1374, 1374), 1);
    // Past 300 it wraps to a new z; put that close, the next pass sounds again.
    bird->pos.x = 299.5f;
    passes(3);
    EXPECT_LT(bird->pos.x, -290.0f);
    EXPECT_EQ(dragonfly_bird_sound_played, 0);
    bird->pos.z = 5.0f;
    bird->pos.x = -30.0f;
    passes(15);
    EXPECT_EQ(sounds_of(1374, 1374), 2);
    // A pass far off to the side is silent.
    bird->pos.x = 299.5f;
    passes(3);
    bird->pos.z = 40.0f;
    bird->pos.x = -30.0f;
    passes(15);
    EXPECT_EQ(sounds_of(1374, 1374), 2);
    // The played flag of this visit carries into the next: no sound on its first pass.
    dragonfly_bird_sound_played = 1;
    g_sounds.clear();
    load(3);
    passes(25);
    EXPECT_EQ(sounds_of(1374, 1374), 0);
}

} // namespace
