// The weather (hail, rain, snow and their splashes, the quest map's falls) and the vault's fog,
// run by the kernel's process walk with the camera and the fighters under the test's control.
#include "effects/yzu_weather.h"
#include "effects/zyp.h"
#include "effects/zyp_fog.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "platform/os/CRand.h"
#include "rig/plyr.h"
#include "stage/bgnd.h"
#include "stage/cam.h"
#include "tests/pfx/EffectFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Starts weather and fog effects, ticks the process walk by hand and reads the particles straight
// out of each effect's buffers to check births, motion, parking and wrapping. A typical test sets
// the globals an effect looks at (game state, arena radius, fighters), starts the effect, finds it
// on the render list by process id or name, aims its camera matrix, ticks, and then compares
// stored properties with positions. The aiming has to come before the tick, because births are
// placed from that matrix. These globals outlive a test, so the fixture sets and restores them
// round each one. The fog tests build on the same fixture but add a real camera object, which the
// fog's box follows.
class Weather : public EffectTest {
  protected:
    void SetUp() override {
        EffectTest::SetUp();
        saved_state_ = game_state;
        saved_radius_ = arena_radius;
        game_state = GAME_STATE_FIGHT;
        arena_radius = 100.0f;
        // Both row counters are globals that births move on, so they start at zero to let the
        // tests expect exact values such as 1 and 2.
        weather_psplash_row = weather_hail_plyr_row = 0;
        // Births draw random offsets; a fixed seed makes each run place the same particles.
        sgenrand(11);
    }
    void TearDown() override {
        // The fighters and the camera belong to one test. Clearing the globals keeps the next test
        // from finding an old object through them, and a fighter test that wants only one player
        // relies on the other being null.
        p1_obj = p2_obj = nullptr;
        camera_obj = nullptr;
        qxitem_clear(&camera_item);
        game_state = saved_state_;
        arena_radius = saved_radius_;
        EffectTest::TearDown();
    }
    // Walks the render list and puts each match at the front, so the result is in reverse list
    // order. The tests rely on that being the order of starting: index 0 is the first effect
    // started and back() the latest. Entries without an instance, or whose process is gone, are
    // skipped.
    static std::vector<pfx*> effects(u32 pid) {
        std::vector<pfx*> out;
        for (qxptr* n = first_qxptr(&pfx_render_list); n; n = next_qxptr(n)) {
            if (!n->object || !n->object->instance) continue;
            pfx* e = reinterpret_cast<pfx*>(n->object);
            const qxhdr* p = qxitem_get(&e->proc);
            if (p && reinterpret_cast<const qxproc*>(p)->pid == pid) out.insert(out.begin(), e);
        }
        return out;
    }
    // Returns the first effect on the list with this name, or null. The name is compared by
    // content, and an effect without one is passed over.
    static pfx* named(const char* name) {
        for (qxptr* n = first_qxptr(&pfx_render_list); n; n = next_qxptr(n)) {
            pfx* e = reinterpret_cast<pfx*>(n->object);
            if (n->object && n->object->instance && e->instance.name &&
                std::string(e->instance.name) == name)
                return e;
        }
        return nullptr;
    }
    // Gathers the headers first and destroys them afterwards, since destroying an effect while
    // standing on its list node would pull the node from under the walk.
    static void clear_effects() {
        std::vector<qxhdr*> all;
        for (qxptr* n = first_qxptr(&pfx_render_list); n; n = next_qxptr(n))
            if (n->object && n->object->instance) all.push_back(n->object);
        for (qxhdr* h : all) qxhdr_destroy(h);
    }
    // The camera the effect was drawn with: at the point, looking along the yaw.
    static void aim(pfx* e, RwV3d at, f32 yaw) {
        // Row 2 is the view direction and row 3 the position. Yaw 0 looks along +z and a quarter
        // turn along +x; the other two rows are left as they were.
        f32(*m)[4] = e->instance.camera_matrix;
        m[2][0] = std::sin(yaw), m[2][1] = 0.0f, m[2][2] = std::cos(yaw);
        m[3][0] = at.x, m[3][1] = at.y, m[3][2] = at.z;
    }
    // Property pointers are numbered from PFXPP_VELOCITY, and the stride is in bytes, so the
    // offset is added to the byte pointer before the cast. The caller must name the type really
    // stored there, and the effect must have been created with that property.
    template <class T>
    static T& prop(pfx* e, u32 id, s32 i) {
        return *reinterpret_cast<T*>(e->instance.prop_ptr[id - PFXPP_VELOCITY] +
                                     std::ptrdiff_t(i) * e->instance.prop_stride);
    }
    static RwV3d& pos(pfx* e, s32 i, s32 frame = -2) { return *reinterpret_cast<RwV3d*>(field(e, PFXRF_POSITION, i, frame)); }
    static u8 alpha_of(const pfx* e) { return u8(e->instance.rgba >> 24); }
    // One run of the routine on the effect, outside the process walk.
    static f32 run_on(pfx* e, f32 (*routine)()) {
        // The routine finds its effect through the global apfx, which is set just for the call and
        // cleared again so nothing later works on this effect by mistake.
        apfx = e;
        const f32 r = routine();
        apfx = nullptr;
        return r;
    }
    qxobj* fighter(RwV3d at) {
        qxobj* o = boned_object(24);
        o->pos = at;
        return o;
    }
    s32 saved_state_ = 0;
    f32 saved_radius_ = 0.0f;
};

// ---- the falls' layouts and alphas ----

TEST_F(Weather, TheRainAndHailFallsRefuseAnyOtherLayoutAndWriteNothing) {
    // Each refused row differs from the accepted one by a bit or two: 0x7 is rain's 0x6 with 0x1
    // added, 0x32 is 0x12 with 0x20 added, and 0x16 is right for hail but wrong for rain.
    // Acceptance answers 1, refusal -1.
    struct Case {
        const char* what;
        f32 (*routine)();
        u32 render, props;
        f32 result;
    } cases[] = {
        {"rain", p_qxpfx_weather_fall, 0x12, 0x6, 1.0f},
        {"rain with a velocity before the offset", p_qxpfx_weather_fall, 0x12, 0x7, -1.0f},
        {"rain with a size drawn", p_qxpfx_weather_fall, 0x32, 0x6, -1.0f},
        {"rain with a fall time", p_qxpfx_weather_fall, 0x12, 0x16, -1.0f},
        {"hail", p_qxpfx_weather_fall_anim, 0x212, 0x16, 1.0f},
        {"hail without a fall time", p_qxpfx_weather_fall_anim, 0x212, 0x6, -1.0f},
        {"hail with a second vector between", p_qxpfx_weather_fall_anim, 0x212, 0x1E, -1.0f},
        {"hail with a tick counter after", p_qxpfx_weather_fall_anim, 0x212, 0x56, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pfx* e = nullptr;
        ASSERT_NE(pfx_create_raw_userdata(0, 0, 20, c.render, c.props, nullptr, PID_WEATHER_FALL,
                                          c.routine, &e),
                  nullptr);
        // All three position frames get the marker 7.0, so it is found whichever frame the routine
        // reads or writes.
        for (s32 f = 0; f < 3; ++f)
            for (s32 i = 0; i < 20; ++i) pos(e, i, f) = {7.0f, -5.0f, 7.0f};
        // The routine is run directly, without a starter to fill these in, so the test supplies
        // the birth rate and life itself.
        e->instance.spawn.birth_rate = 7;
        e->user[WEATHER_LIFE].i = 16;
        EXPECT_EQ(run_on(e, c.routine), c.result);
        s32 untouched = 0;
        // With 7 births a tick, an accepted run must still replace the marker in all 20 cells, not
        // just in the newborn ones.
        for (s32 i = 0; i < 20; ++i) untouched += pos(e, i).x == 7.0f;
        EXPECT_EQ(untouched, c.result < 0 ? 20 : 0) << "a refused walk writes nothing";
        qxhdr_destroy(&e->header);
    }
}

// Any alpha below zero, -5 as well as -1, selects the table row's own value: 210 for the hail
// fall, 200 for the snow melt, 0 for the rain. A value of zero or more, like 120, is expected to
// come through unchanged.
TEST_F(Weather, ANegativeAlphaTakesTheRows) {
    struct Case {
        s32 kind;
        f32 alpha;
        bool splash;
        u8 drawn; // the instance colour's alpha
    } cases[] = {
        {YZU_RAIN, -1.0f, false, 0},        {YZU_RAIN_FILL, -1.0f, false, 0},
        {YZU_RAIN, 120.0f, false, 120},     {YZU_HAIL_FALL, -1.0f, false, 210},
        {YZU_RAIN_SPLASH, -1.0f, true, 0},  {YZU_RAIN_SPLASH, 100.0f, true, 100},
        {YZU_SNOW_MELT, -5.0f, true, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        SCOPED_TRACE(c.alpha);
        if (c.splash)
            start_qxpfx_weather_splash_anim(c.kind, c.alpha);
        else
            start_qxpfx_weather(c.kind, c.alpha);
        const std::vector<pfx*> made = effects(c.splash ? PID_WEATHER_FLOOR : PID_WEATHER_FALL);
        ASSERT_FALSE(made.empty());
        // A kind may start more than one effect; the latest is the one checked.
        pfx* e = made.back();
        EXPECT_EQ(alpha_of(e), c.drawn);
        if (!c.splash) {
            // A fall keeps the chosen alpha as a float beside the instance colour, and the two
            // must agree even when the value came from the table.
            EXPECT_EQ(e->user[WEATHER_ALPHA].f, f32(c.drawn));
            // The falls' own alphas by depth follow the given one (rows 51 and 52: at most it).
            for (s32 i = 0; i < e->instance.capacity; ++i)
                ASSERT_LE(field(e, PFXRF_COLOR, i) ? reinterpret_cast<u8*>(field(e, PFXRF_COLOR, i))[3] : 0, c.drawn);
        }
        // Destroyed before the next case, so that each lookup sees the effects of its own start.
        qxhdr_destroy(&e->header);
    }
    start_qxpfx_weather(53, -1.0f); // a splash row is no fall kind
    start_qxpfx_weather_splash_anim(YZU_RAIN, -1.0f); // nor a fall a splash
    EXPECT_TRUE(effects(PID_WEATHER_FALL).empty());
    EXPECT_TRUE(effects(PID_WEATHER_FLOOR).empty());
    EXPECT_TRUE(effects(PID_WEATHER_PLYR).empty());
}

// The rain's box lies before the camera whichever way it looks, and drops keep being born
// tick after tick.
TEST_F(Weather, RainIsBornInItsBoxTurnedByTheCameraYaw) {
    for (f32 yaw : {0.0f, 1.5707964f, 3.1415927f}) {
        SCOPED_TRACE(yaw);
        start_qxpfx_weather(YZU_RAIN, 120.0f);
        pfx* e = effects(PID_WEATHER_FALL).back();
        const RwV3d c = {3.0f, 0.0f, -2.0f};
        const f32 s = std::sin(yaw), co = std::cos(yaw);
        // The second pass shows that births go on after the first tick, again 7 of them, and not
        // just as an opening burst.
        for (s32 pass = 0; pass < 2; ++pass) {
            aim(e, c, yaw);
            tick();
            s32 born = 0;
            for (s32 i = 0; i < e->instance.capacity; ++i) {
                // An age of exactly 1 marks a drop born in this tick; older drops and cells still
                // waiting have other values.
                if (prop<f32>(e, PFXPP_AGE, i) != 1.0f) continue;
                ++born;
                const RwV3d o = prop<RwV3d>(e, PFXPP_VEC3, i);
                ASSERT_TRUE(o.x >= -7.0f && o.x <= 7.0f && o.y >= 7.0f && o.y <= 7.02f &&
                            o.z >= 4.0f && o.z <= 8.0f);
                const RwV3d p = pos(e, i);
                // The box offset is turned by the yaw and then moved to the camera. At a quarter
                // turn s is 1 and co is 0, so x becomes o.z + 3 and z becomes -o.x - 2. World z is
                // allowed to differ by 0.3, which is why the depth test below widens the box's 4
                // to 8 by 0.4 at each end.
                EXPECT_NEAR(p.x, o.x * co + o.z * s + c.x, 1e-4f);
                EXPECT_NEAR(p.z, o.z * co - o.x * s + c.z, 0.3001f);
                EXPECT_EQ(p.y, o.y);
                // Its depth along the view.
                const f32 depth = (p.x - c.x) * s + (p.z - c.z) * co;
                EXPECT_TRUE(depth > 3.6f && depth < 8.4f) << depth;
            }
            EXPECT_EQ(born, 7) << "pass " << pass;
        }
        qxhdr_destroy(&e->header);
    }
}

// ---- the fighters' splashes and the hail's bounces ----

TEST_F(Weather, FighterSplashesAndHailBouncesWaitForBothFighters) {
    // Only the first fighter exists at this point; the second is held back until the idle ticks
    // have been checked.
    p1_obj = fighter({-1.0f, 0.0f, 0.0f});
    start_qxpfx_weather_splash_anim(YZU_RAIN_PLYR_SPLASH, 255.0f);
    start_qxpfx_hail();
    pfx* splash = effects(PID_WEATHER_PLYR)[0];
    pfx* bounce = effects(PID_WEATHER_PLYR)[1];
    ASSERT_STREQ(bounce->instance.name, "PFX_YZU_WEATHER_HAIL_SPLASH_PLYR");
    const auto ages = [](pfx* e) {
        std::vector<f32> a;
        for (s32 i = 0; i < e->instance.capacity; ++i) a.push_back(prop<f32>(e, PFXPP_AGE, i));
        return a;
    };
    // The ages are copied before ticking. Comparing whole lists catches a single cell that aged or
    // was born while a fighter was missing.
    const std::vector<f32> splash0 = ages(splash), bounce0 = ages(bounce);
    tick(4);
    EXPECT_EQ(weather_psplash_row, 0);
    EXPECT_EQ(weather_hail_plyr_row, 0);
    EXPECT_EQ(ages(splash), splash0) << "nothing moves on";
    EXPECT_EQ(ages(bounce), bounce0);
    p2_obj = fighter({1.0f, 0.0f, 0.0f});
    tick(3);
    // One birth a tick, and only while fewer are live than time lived / births per tick + 1:
    // the splash's first is born on the third tick (its cells start one short of dormant), the
    // hail's two on the first two.
    EXPECT_EQ(weather_psplash_row, 1);
    EXPECT_EQ(weather_hail_plyr_row, 2);
    const auto dormant = [](pfx* e, f32 age) {
        s32 n = 0;
        for (s32 i = 0; i < e->instance.capacity; ++i) n += prop<f32>(e, PFXPP_AGE, i) == age;
        return n;
    };
    // Ages here count down from 30. The stone born on the first of the three ticks has lost three
    // and stands at 27; the one born a tick later stands at 28.
    EXPECT_EQ(dormant(bounce, 27.0f), 1) << "born with 30 ticks, three gone";
    EXPECT_EQ(dormant(bounce, 28.0f), 1);
}

// The row counter wraps at 14; the fighter is the first player's on an odd answer of the
// library's rand.
TEST_F(Weather, FighterSplashesTakeTheTableInTurnOnTheFighterRandPicks) {
    const RwV3d at1 = {-1.0f, 0.0f, 0.0f}, at2 = {1.0f, 0.0f, 3.0f};
    p1_obj = fighter(at1);
    p2_obj = fighter(at2);
    start_qxpfx_weather_splash_anim(YZU_RAIN_PLYR_SPLASH, 255.0f);
    pfx* e = effects(PID_WEATHER_PLYR)[0];
    // Starting at the last row puts the wrap between the two births. The counter rests at 14 after
    // row 13 is used and is brought back to 0 only when the next birth needs a row, which then
    // leaves it at 1.
    weather_psplash_row = 13;
    // The two answers are drawn ahead and the generator is seeded again, so the births receive the
    // same ones. This holds only while each birth takes one crt_rand and nothing else in the ticks
    // draws from it.
    crt_srand(5);
    std::vector<bool> first;
    for (s32 k = 0; k < 2; ++k) first.push_back((crt_rand() & 1) != 0);
    crt_srand(5);
    const auto newborn = [&]() {
        // Age 0 together with a 1 in the integer property singles out the cell born in the current
        // tick; -1 means there was none.
        for (s32 i = 0; i < e->instance.capacity; ++i)
            if (prop<f32>(e, PFXPP_AGE, i) == 0.0f && prop<s32>(e, PFXPP_INT7, i) == 1) return i;
        return -1;
    };
    struct Step {
        s32 row_used, counter;
    } steps[] = {{13, 14}, {0, 1}};
    for (s32 k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const s32 before = weather_psplash_row;
        // Births are held back while enough splashes are live, so the wait varies. The loop stops
        // on the very tick the counter moves, while the newborn still has age 0, and gives up
        // after 30.
        for (s32 t = 0; t < 30 && weather_psplash_row == before; ++t) tick();
        EXPECT_EQ(weather_psplash_row, steps[k].counter);
        const s32 i = newborn();
        ASSERT_GE(i, 0);
        const RwV3d& off = qxpfx_plyr_bone_id_splash_table[steps[k].row_used].offset;
        const RwV3d& at = first[size_t(k)] ? at1 : at2;
        const RwV3d p = pos(e, i);
        EXPECT_NEAR(p.x, at.x + off.x, 1e-5f);
        EXPECT_NEAR(p.y, at.y + off.y, 1e-5f);
        EXPECT_NEAR(p.z, at.z + off.z, 1e-5f);
    }
}

TEST_F(Weather, HailOutsideTheArenaIsParkedButNotInTheQuestIntro) {
    struct Case {
        bool journey;
        s32 state;
        bool parked;
    } cases[] = {{false, GAME_STATE_FIGHT, true}, {false, GAME_STATE_QUEST_INTRO, false},
                 {true, GAME_STATE_FIGHT, true}, {true, GAME_STATE_QUEST_INTRO, false}};
    // With a radius of 10 and the camera at x = 400, every birth lands far outside the arena, so a
    // case parks either all of its stones or none.
    arena_radius = 10.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.journey ? "quest map" : "arena");
        SCOPED_TRACE(c.state);
        game_state = c.state;
        if (c.journey)
            start_journey_hail();
        else
            start_qxpfx_hail();
        pfx* e = effects(PID_WEATHER_FLOOR).back();
        aim(e, {400.0f, 0.0f, 0.0f}, 0.0f);
        tick();
        // A newborn has already lost one tick of its life when the test looks, so full life minus
        // one identifies it.
        const f32 life = f32(e->user[WEATHER_LIFE].i) - 1.0f;
        s32 born = 0, parked = 0;
        for (s32 i = 0; i < e->instance.capacity; ++i) {
            if (prop<f32>(e, PFXPP_FLOAT5, i) != life) continue;
            ++born;
            // A parked stone is still born and counted; it is just put at x = -10000, out of
            // sight. The births therefore match the table's rate in both outcomes.
            parked += pos(e, i).x == -10000.0f;
        }
        EXPECT_EQ(born, pfx_yzu_table[c.journey ? YZU_JOURNEY_HAIL_BOUNCE : YZU_HAIL_BOUNCE].birth_rate);
        EXPECT_EQ(parked, c.parked ? born : 0);
        clear_effects();
    }
}

// A bounce damps the first velocity by 0.7 per bounce; a stone that ends one below the floor
// lies still until its life left is down to 0.7, then is born again.
TEST_F(Weather, AStoneBelowTheFloorLiesStillUntilItsLifeRunsOut) {
    // The step's size comes from the first velocity, 0.05, and its sign is the opposite of the
    // current one. One bounce gives 0.05 * 0.7 = 0.035 downwards; two give 0.05 * 0.49 = 0.0245
    // upwards, whatever the size of the -0.02 going in.
    struct Case {
        s32 bounces;
        f32 vy;    // going in
        f32 moved; // its height's step
    } cases[] = {{1, 0.05f, -0.035f}, {2, -0.02f, 0.0245f}};
    game_state = GAME_STATE_QUEST_INTRO; // no radius test
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bounces);
        start_qxpfx_hail();
        pfx* e = effects(PID_WEATHER_FLOOR).back();
        aim(e, {0.0f, 0.0f, 0.0f}, 0.0f);
        const f32 ground = prop<RwV3d>(e, PFXPP_VEC3, 0).y + 0.07f;
        // The stone starts 0.1 below the ground. Neither step brings it back up: it ends 0.135 or
        // 0.0755 below, which is what lays it to rest.
        pos(e, 0) = {0.5f, ground - 0.1f, 0.5f};
        prop<RwV3d>(e, PFXPP_VELOCITY, 0) = {0.0f, c.vy, 0.0f};
        prop<RwV3d>(e, PFXPP_VEC4, 0) = {0.01f, 0.05f, 0.01f};
        prop<f32>(e, PFXPP_FLOAT5, 0) = 5.0f;
        prop<s32>(e, PFXPP_INT7, 0) = c.bounces;
        tick();
        const RwV3d lying = pos(e, 0);
        EXPECT_NEAR(lying.y, ground - 0.1f + c.moved, 1e-6f);
        EXPECT_NEAR(lying.x, 0.5f + 0.01f * std::pow(0.7f, f32(c.bounces)), 1e-6f);
        // A bounce count of 0 is the mark of a stone at rest; being born again sets it to 1.
        EXPECT_EQ(prop<s32>(e, PFXPP_INT7, 0), 0);
        // The life of 5 loses one per tick: the bounce leaves 4, these four ticks leave 0, and the
        // tick after them brings the rebirth just above the ground.
        for (s32 t = 0; t < 4; ++t) {
            tick();
            EXPECT_EQ(pos(e, 0).y, lying.y) << "still at life " << prop<f32>(e, PFXPP_FLOAT5, 0);
        }
        EXPECT_EQ(prop<f32>(e, PFXPP_FLOAT5, 0), 0.0f);
        tick();
        EXPECT_NEAR(pos(e, 0).y, ground + 0.001f, 1e-6f) << "born again";
        EXPECT_EQ(prop<s32>(e, PFXPP_INT7, 0), 1);
        clear_effects();
    }
}

// ---- the quest map ----

TEST_F(Weather, TheQuestMapsFirstTickShowsAFullSkyWithTheClockStill) {
    struct Case {
        void (*start)();
        const char* name;
        f32 (*steady)();
    } cases[] = {
        {start_journey_rain, "PFX_YZU_WEATHER_RAIN_JOURNEY_MAP", p_qxpfx_weather_camera_relative_fall},
        {start_journey_snow, "PFX_YZU_WEATHER_SNOW_JOURNEY_MAP", p_qxpfx_weather_camera_relative_snow_fall},
        {start_journey_hail, "PFX_YZU_WEATHER_HAIL_JOURNEY_MAP", p_qxpfx_weather_camera_relative_animated_fall},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.start();
        pfx* e = named(c.name);
        ASSERT_NE(e, nullptr);
        // Filling the sky takes many steps of falling, yet the game's clock may advance by just
        // one and the effect's own age must read 1, as after an ordinary tick.
        const u32 clock = exec_tick_ctr;
        tick();
        EXPECT_EQ(exec_tick_ctr, clock + 1) << "one tick of the game";
        EXPECT_EQ(e->time_lived, 1.0f);
        const qxproc* p = reinterpret_cast<const qxproc*>(qxitem_get(&e->proc));
        ASSERT_NE(p, nullptr);
        // By the end of the first tick the process must already have been handed to the steady
        // routine, or the filling would run again on the next one.
        EXPECT_EQ(p->code, c.steady);
        s32 sky = 0;
        for (s32 i = 0; i < e->instance.capacity; ++i) {
            const RwV3d q = pos(e, i);
            // Leaves out drops parked far away or far below the view, which count as live but
            // would not be seen. A tenth of the capacity may fail this.
            sky += q.y > -100.0f && std::fabs(q.x) < 1000.0f;
        }
        EXPECT_GE(sky, e->instance.capacity * 9 / 10) << "of " << e->instance.capacity;
        EXPECT_EQ(e->instance.live_count, e->instance.capacity);
    }
}

TEST_F(Weather, TheQuestMapsSnowMeltSpreadsSevenUnitsAboutTheCamera) {
    start_journey_snow();
    pfx* e = effects(PID_WEATHER_FLOOR)[0];
    EXPECT_STREQ(e->instance.name, "PFX_YZU_WEATHER_SNOW_MELT_JOURNEY_MAP");
    const RwV3d c = {50.0f, 0.0f, 20.0f};
    f32 widest = 0.0f;
    s32 born = 0;
    for (s32 t = 0; t < 60; ++t) {
        aim(e, c, 0.0f);
        tick();
        for (s32 i = 0; i < e->instance.capacity; ++i) {
            if (prop<f32>(e, PFXPP_AGE, i) != 0.0f || prop<s32>(e, PFXPP_INT7, i) != 1) continue;
            ++born;
            const RwV3d p = pos(e, i), o = prop<RwV3d>(e, PFXPP_VEC3, i);
            EXPECT_EQ(p.y, o.y + 1.0f);
            // What remains after taking off the particle's own offset and the camera is the random
            // spread, at most 7 either way on each axis.
            const f32 dx = p.x - o.x - c.x, dz = p.z - o.z - c.z;
            EXPECT_LE(std::fabs(dx), 7.0f);
            EXPECT_LE(std::fabs(dz), 7.0f);
            widest = std::max({widest, std::fabs(dx), std::fabs(dz)});
        }
    }
    EXPECT_EQ(born, 60);
    // The upper limits alone would also pass if everything were born at the camera, so the spread
    // must be shown to reach past 4.
    EXPECT_GT(widest, 4.0f);
}

// ---- the vault's fog ----

TEST(FogSpread, ThePushByDistanceAndItsDecay) {
    const RwV3d origin = {2.0f, 0.5f, -3.0f};
    // At distance 0 there is no direction to push in, so the old 0.3 is replaced by zero. Close
    // by, the push is held at 0.2; at 4 units it is down to 0.025. At 5.1 the particle is out of
    // reach and keeps its velocity, without even the decay.
    struct Case {
        f32 distance;
        RwV3d before;
        f32 speed; // below 0: unchanged
    } cases[] = {{0.0f, {0.3f, 0, 0}, 0.0f},  {0.05f, {0, 0, 0}, 0.2f},
                 {4.0f, {0, 0, 0}, 0.025f},   {5.1f, {0.3f, 0, 0.1f}, -1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        // Along a slant, and well above the origin: its height does not count.
        const RwV3d p = {origin.x + 0.6f * c.distance, 3.0f, origin.z + 0.8f * c.distance};
        RwV3d s = c.before;
        calculate_spreading_velocity(&p, &s, origin);
        if (c.speed < 0.0f) {
            EXPECT_EQ(s.x, c.before.x);
            EXPECT_EQ(s.z, c.before.z);
            continue;
        }
        EXPECT_NEAR(std::hypot(s.x, s.z), c.speed, 1e-4f);
        EXPECT_EQ(s.y, 0.0f);
        if (c.speed > 0.0f) {
            // The push points straight away from the origin: the unit direction of the slant is
            // (0.6, 0.8), since 0.36 + 0.64 is 1.
            EXPECT_NEAR(s.x / c.speed, 0.6f, 1e-3f);
            EXPECT_NEAR(s.z / c.speed, 0.8f, 1e-3f);
        }
    }
    // An origin at height 0.0 is none: the push only decays, by 0.95 to the game speed, and
    // stops below a squared length of 0.001.
    const RwV3d none = {2.0f, 0.0f, -3.0f}, at = {2.0f, 0.5f, -3.01f};
    // A speed other than 1 shows that it is the exponent of the decay: 0.95 to the power 1.2 is
    // about 0.94. The point is 0.01 from the origin, where a live origin would push it hard.
    game_speed = 1.2f;
    RwV3d s = {0.5f, 0.0f, 0.0f};
    calculate_spreading_velocity(&at, &s, none);
    EXPECT_FLOAT_EQ(s.x, 0.5f * std::pow(0.95f, 1.2f));
    // The squared length is 0.0009 + 0.0001 = 0.001, right at the limit, and the decay takes it
    // under, so both parts become exactly zero.
    s = {0.03f, 0.0f, 0.01f};
    calculate_spreading_velocity(&at, &s, none);
    EXPECT_EQ(s.x, 0.0f);
    EXPECT_EQ(s.z, 0.0f);
    // Put back by hand, because this test has no fixture to restore the global.
    game_speed = 1.0f;
}

// Adds the camera object and the handle to it, both of which Weather's TearDown clears. fog()
// looks the record up afresh and gives null once the effect has ended, so it also serves as the
// test for that.
class Fog : public Weather {
  protected:
    void SetUp() override {
        Weather::SetUp();
        camera_obj = frame_object();
        camera_obj->pos = {4.0f, 1.0f, 30.0f};
        qxitem_set(&camera_item, &camera_obj->header);
    }
    static pfx* fog() { return zyp_record(fog_pfx); }
    static RwV3d& spread(pfx* e, s32 i) { return prop<RwV3d>(e, PFXPP_VEC3, i); }
};

TEST_F(Fog, AThousandBornAtOnceInTheBoxAboutTheCamera) {
    start_pfx_fog_coffin_tomb();
    pfx* e = fog();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->sort_bias, -1000.0f);
    EXPECT_TRUE(e->instance.iflags & PFXI_LIGHT);
    tick();
    ASSERT_EQ(e->instance.live_count, 1000);
    // The whole fog is born in one tick, after which the rate is zero; from then on the count
    // stays at 1000 by wrapping alone.
    EXPECT_EQ(e->instance.spawn.birth_rate, 0);
    const RwV3d c = camera_obj->pos;
    f32 lo_x = c.x, hi_x = c.x, lo_z = c.z, hi_z = c.z;
    for (s32 i = 0; i < 1000; ++i) {
        const RwV3d p = pos(e, i);
        lo_x = std::min(lo_x, p.x), hi_x = std::max(hi_x, p.x);
        lo_z = std::min(lo_z, p.z), hi_z = std::max(hi_z, p.z);
        ASSERT_TRUE(p.x >= c.x - 10.0f && p.x <= c.x + 10.0f && p.z >= c.z - 15.0f && p.z <= c.z + 1.0f);
        ASSERT_EQ(p.y, 0.5f);
        const f32* v = field(e, PFXPP_VELOCITY, i);
        ASSERT_TRUE(v[0] >= 0.0025f && v[0] <= 0.0075f && v[1] == 0.0f && v[2] <= -0.0025f && v[2] >= -0.0075f);
    }
    EXPECT_GT(hi_x - lo_x, 19.0f) << "spread over the whole box";
    EXPECT_GT(hi_z - lo_z, 15.0f);
    // Past the box's sides it comes back at the opposite one; it never dies.
    struct Wrap {
        RwV3d at;
        f32 dx, dz;
    } wraps[] = {{{c.x + 10.0f, 0.5f, c.z}, -20.0f, 0.0f}, {{c.x - 10.01f, 0.5f, c.z}, 20.0f, 0.0f},
                 {{c.x, 0.5f, c.z - 15.01f}, 0.0f, 16.0f}, {{c.x, 0.5f, c.z + 0.999f}, 0.0f, -16.0f}};
    // Each velocity is tiny and points outwards: a dx of -20 gives +0.002. The first and last
    // particles start on or inside the edge, so it is this tick's motion that carries them over; z
    // = 0.999 + 0.0016 passes the limit of 1 and comes back 16 lower. The other axis gets zero so
    // that just one wraps.
    for (s32 k = 0; k < 4; ++k) {
        pos(e, k) = wraps[k].at;
        f32* v = field(e, PFXPP_VELOCITY, k);
        v[0] = wraps[k].dx ? -wraps[k].dx * 0.0001f : 0.0f;
        v[2] = wraps[k].dz ? -wraps[k].dz * 0.0001f : 0.0f;
    }
    tick();
    for (s32 k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const f32* v = field(e, PFXPP_VELOCITY, k);
        EXPECT_NEAR(pos(e, k).x, wraps[k].at.x + v[0] + wraps[k].dx, 1e-3f);
        EXPECT_NEAR(pos(e, k).z, wraps[k].at.z + v[2] + wraps[k].dz, 1e-3f);
    }
    EXPECT_EQ(e->instance.live_count, 1000);
}

TEST_F(Fog, AnOpenedCoffinPushesOnceAndThePushFades) {
    start_pfx_fog_coffin_tomb();
    tick();
    pfx* e = fog();
    // The coffin lies in the middle of the box's depth, which runs from 15 before the camera to 1
    // behind it, so there is fog all round it. Its height of -0.2 is not zero and so counts as an
    // origin.
    const RwV3d coffin = {camera_obj->pos.x, -0.2f, camera_obj->pos.z - 7.0f};
    pos(e, 0) = {coffin.x + 1.0f, 0.5f, coffin.z}; // 1 unit off: pushed at the most, 0.2
    pos(e, 1) = {coffin.x + 6.0f, 0.5f, coffin.z}; // beyond 5 units: not at all
    set_fog_spread_origin(nullptr);
    EXPECT_EQ(e->user[FOG_ORIGIN + 1].f, 0.0f) << "a null point is ignored";
    set_fog_spread_origin(&coffin);
    tick();
    // The height doubles as the flag for a waiting origin. The tick that uses it sets it back to
    // zero, so one opening gives one push.
    EXPECT_EQ(e->user[FOG_ORIGIN + 1].f, 0.0f) << "the origin acts one tick";
    EXPECT_NEAR(spread(e, 0).x, 0.2f, 1e-5f);
    EXPECT_EQ(spread(e, 1).x, 0.0f);
    s32 pushed = 0;
    for (s32 i = 0; i < 1000; ++i) pushed += spread(e, i).x != 0.0f || spread(e, i).z != 0.0f;
    // More than the particle placed by hand must have moved.
    EXPECT_GT(pushed, 1);
    const f32 x0 = pos(e, 0).x;
    tick();
    EXPECT_NEAR(spread(e, 0).x, 0.2f * 0.95f, 1e-5f) << "decays, not pushed again";
    // The push is added to the drift: 0.19 this tick, plus at least 0.0025.
    EXPECT_GT(pos(e, 0).x, x0 + 0.18f);
    // From 0.2, the squared length drops below 0.001 after about 36 ticks at 0.95 each, so 120
    // leave ample room.
    tick(120);
    for (s32 i = 0; i < 1000; ++i) ASSERT_EQ(spread(e, i).x, 0.0f) << "settled";
}

TEST_F(Fog, TheFogEndsWithTheCameraAndLaterCoffinsFindNothing) {
    start_pfx_fog_coffin_tomb();
    tick();
    ASSERT_NE(fog(), nullptr);
    // The fog has no end of its own; it stops on the first tick that finds the camera gone.
    qxhdr_destroy(&camera_obj->header);
    camera_obj = nullptr;
    tick();
    EXPECT_EQ(fog(), nullptr);
    const RwV3d coffin = {0.0f, -0.2f, 63.5f};
    set_fog_spread_origin(&coffin); // the record has gone: nothing is written
    EXPECT_EQ(fog(), nullptr);
}

} // namespace
