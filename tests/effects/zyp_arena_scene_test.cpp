// The real start-up and main loop, 600 passes in each of the drum arena (4), the portal (10),
// the lava shrine (14), the ship (23) and the acid bath (0) with statue 0 pouring as its hazard
// starts it: the crowd cheers, debris and planks stream past the portal, the lava smokes,
// splashes and flares, the ship's world rocks with spray on both sides, and the acid stream pours
// into a pool that spreads and fades. The ship's rocking is checked pass by pass: its phase step,
// the wrap of a negative prop phase, the splash sound's pace, and the end of a set-up that misses
// a part. Two runs give the same frames. With GAME_TEST_DUMP the frames are written as
// arena_fx_<arena>_<pass>.tga.
#include "AmbientStatics.h"
#include "EffectsFixture.h"
#include "effects/zyp.h"
#include "effects/zyp_arena.h"
#include "effects/zyp_lava.h"
#include "effects/zyp_sine.h"
#include "effects/zyp_ship.h"
#include "effects/zyp_vomit.h"
#include "pfx/fx.h"
#include "stage/bgnd2_acid.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_sobj.h"
#include "platform/os/CRand.h"
#include "render/qx_plugins.h"
#include "sound/snd_req.h"
#include "stage/bgnd2.h"
#include "tests/stage/BgndFixture.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using bgndtest::BgndScreen;

void seed() {
    crt_srand(23);
    sgenrand(23);
    reseed_rnd_tbl = 0;
    restart_ambient_statics();
}

std::vector<pfx*> effects_of(u32 pid) {
    std::vector<pfx*> out;
    for (qxptr* n = first_qxptr(&pfx_render_list); n; n = next_qxptr(n)) {
        if (!n->object || !n->object->instance) continue;
        pfx* e = reinterpret_cast<pfx*>(n->object);
        const qxhdr* p = qxitem_get(&e->proc);
        if (p && reinterpret_cast<const qxproc*>(p)->pid == pid) out.push_back(e);
    }
    return out;
}

s32 live(u32 pid) { return fxtest::live_of(pid); }

std::vector<u32>& heard() {
    static std::vector<u32> s;
    return s;
}

// The sea's phase step: the t whose sine and cosine give its roll and pitch.
s32 phase_of(const qxobj* sea) {
    for (s32 t = 0; t < SOUL_SINE_STEPS; ++t)
        if (0.1f * soul_sine[t] == sea->ang.z &&
            0.05f * soul_sine[(t + 256) % SOUL_SINE_STEPS] == sea->ang.x)
            return t;
    return -1;
}

qxobj* ship_sea() {
    qxproc* p = find_qxproc_pid(0x8101);
    if (!p) return nullptr;
    auto* d = reinterpret_cast<qxpdata_ship_motion*>(pdata_of_proc(p));
    return d ? reinterpret_cast<qxobj*>(qxitem_get(&d->sea)) : nullptr;
}

struct scene {
    s32 arena;
    RwV3d from, at;
};
const scene kScenes[] = {
    {4, {0.0f, 2.6f, 8.0f}, {1.6f, 3.0f, 18.0f}},
    {10, {0.0f, 9.0f, 22.0f}, {0.0f, 9.0f, -30.0f}},
    {14, {0.0f, 5.0f, -12.0f}, {0.0f, 3.0f, 18.0f}},
    {23, {-5.0f, 10.0f, 0.0f}, {40.0f, 2.0f, 0.0f}},
    {0, {-1.0f, 3.5f, -5.0f}, {-4.6f, 0.8f, -10.5f}},
};

// Statue 0's stream as the hazard starts it when a fighter steps on its trigger.
void start_statue_stream() {
    pfx* e = nullptr;
    create_pfx(0x2043, 0x2032, pfx_buddah_barf_proc, &e, &pfx_table[6]);
    qxobj* o = e ? reinterpret_cast<qxobj*>(qxitem_get(&e->emitter_obj)) : nullptr;
    if (!o) return;
    o->pos = buddah_positions[0].emitter;
    o->motion_flags |= QXOBJ_POS_DIRTY;
    buddah_positions[0].live = 1;
    e->user[BARF_ROW_WORD].i = 0;
    e->user[BARF_CLOCK_WORD].f = BUDDAH_STREAM_CLOCK;
    e->user[BARF_POOL_WORD].f = 0.0f;
    e->sort_bias = -50.0f;
    b_buddah_barfing = 1;
    b_buddah_splatting = 1;
}

struct arena_result {
    std::vector<std::vector<u8>> frames;
    s32 crowd[2] = {0, 0};
    s32 debris = 0, planks_wrapped = 0, smoke = 0, rocks = 0, bursts = 0, drops = 0, jets = 0;
    s32 spray = 0, splash_sounds = 0, splash_too_soon = 0, splash_low = 0;
    s32 stream = 0, pool = 0, pool_end = -1;
};

class ArenaFxScene : public BgndScreen {
  protected:
    void TearDown() override {
        snd_req_set_test_hook(nullptr);
        BgndScreen::TearDown();
    }
    static void vantage(const scene& s) {
        camera_mode = 0;
        set_camera_position(&s.from);
        look_at_target(&s.at);
    }
    void load(const scene& s) {
        run_top([&s] {
            seed(); // the effects made while the arena loads draw too
            // As in a fresh program: the planks' speeds and the creak countdown are kept for
            // the program's run.
            rotation_speed[0] = 0.0f;
            pause_ticks = 0.0f;
            current_bgnd = s.arena;
            load_background(s.arena);
            // The portal's lightning waits for its lights, which the loading's timing moves.
            destroy_qxprocs_pid(0x3009);
            vantage(s);
            seed();
            if (s.arena == 0) start_statue_stream();
        });
    }

    arena_result run(const scene& s, const std::string& tag) {
        arena_result r;
        load(s);
        heard().clear();
        snd_req_set_test_hook([](u32 n) { heard().push_back(n); });
        f32 last_splash = -1000.0f;
        for (s32 pass = 1; pass <= 600; ++pass) {
            main_loop_pass();
            if (pass == 120 || pass == 450 || pass == 600) {
                std::vector<u8> rgb;
                int w = 0, h = 0;
                EXPECT_TRUE(grab_frame("arena_fx_" + std::to_string(s.arena) + "_" + tag +
                                           std::to_string(pass),
                                       &rgb, &w, &h));
                r.frames.push_back(std::move(rgb));
            }
            r.smoke = std::max(r.smoke, live(0x801E));
            r.rocks = std::max(r.rocks, live(0x801F));
            r.jets = std::max(r.jets, live(0x8020));
            if (pfx* b = zyp_record(fire_burst_pfx)) r.bursts = std::max(r.bursts, b->instance.live_count);
            if (pfx* d = zyp_record(lava_splash_pfx)) r.drops = std::max(r.drops, d->instance.live_count);
            r.spray = std::max(r.spray, live(0x803A));
            r.debris = std::max(r.debris, live(0x802C));
            r.stream = std::max(r.stream, live(0x2032));
            r.pool = std::max(r.pool, live(0x2033));
            if (s.arena == 0 && r.pool_end < 0 && r.pool > 0 && effects_of(0x2033).empty())
                r.pool_end = pass;
            if (s.arena == 23) {
                const qxobj* sea = ship_sea();
                const s32 n = s32(std::count(heard().begin(), heard().end(), 1371u));
                if (n > r.splash_sounds) {
                    r.splash_sounds = n;
                    if (f32(pass) - last_splash < 40.0f) ++r.splash_too_soon;
                    if (!sea || sea->ang.z < 0.08f) ++r.splash_low;
                    last_splash = f32(pass);
                }
            }
        }
        const std::vector<pfx*> crowds = effects_of(0x803B);
        for (size_t c = 0; c < crowds.size() && c < 2; ++c) r.crowd[c] = crowds[c]->instance.live_count;
        if (s.arena == 10) r.planks_wrapped = wrap_a_plank();
        snd_req_set_test_hook(nullptr);
        unload_section(BGND_SECTION_SLOT);
        return r;
    }

    // Plank 0 put just past the far end comes back at z 60 keeping its x and y.
    static s32 wrap_a_plank() {
        qxproc* p = find_qxproc_pid(0x8106);
        if (!p) return 0;
        struct wood_data {
            qxhdr header;
            qxitem planks;
        };
        auto* d = reinterpret_cast<wood_data*>(pdata_of_proc(p));
        auto* pb = reinterpret_cast<pebble*>(qxitem_get(&d->planks));
        if (!pb) return 0;
        RwMatrix& m = pb->matrices[0];
        m.pos.z = -250.5f;
        const f32 x = m.pos.x, y = m.pos.y;
        main_loop_pass();
        EXPECT_FLOAT_EQ(m.pos.z, 60.0f + velocities[0].z * game_speed);
        EXPECT_FLOAT_EQ(m.pos.x, x);
        EXPECT_FLOAT_EQ(m.pos.y, y);
        return m.pos.z > 50.0f ? 1 : 0;
    }
};

TEST_F(ArenaFxScene, FourArenasShowTheirAmbientEffectsTheSameWayTwice) {
    for (const scene& s : kScenes) {
        SCOPED_TRACE(s.arena);
        const arena_result a = run(s, "");
        switch (s.arena) {
        case 4:
            EXPECT_EQ(a.crowd[0] + a.crowd[1], 5);
            break;
        case 10:
            EXPECT_GT(a.debris, 100);
            EXPECT_EQ(a.planks_wrapped, 1);
            break;
        case 14:
            EXPECT_GT(a.smoke, 100);
            EXPECT_GT(a.rocks, 3);
            EXPECT_GT(a.bursts, 0);
            EXPECT_GT(a.drops, 0);
            EXPECT_GT(a.jets, 0);
            break;
        case 0:
            EXPECT_GT(a.stream, 100);
            EXPECT_GT(a.pool, 50);
            EXPECT_GT(a.pool_end, 300); // it fades for about 250 ticks after its 180
            EXPECT_EQ(b_buddah_splatting, 0);
            break;
        case 23:
            EXPECT_GT(a.spray, 50);
            EXPECT_GT(a.splash_sounds, 0);
            EXPECT_EQ(a.splash_too_soon, 0);
            EXPECT_EQ(a.splash_low, 0);
            break;
        }
        ASSERT_EQ(a.frames.size(), 3u);
        EXPECT_NE(a.frames[0], a.frames[1]);
        if (s.arena != 0) { // the acid's pool has gone by the last frame
            EXPECT_NE(a.frames[1], a.frames[2]);
        }
        const arena_result b = run(s, "again_");
        ASSERT_EQ(b.frames.size(), a.frames.size());
        for (size_t k = 0; k < a.frames.size(); ++k)
            EXPECT_TRUE(a.frames[k] == b.frames[k]) << "frame " << k;
    }
}

TEST_F(ArenaFxScene, TheShipsPhaseStepsThreeATickAndANegativePropPhaseWraps) {
    load(kScenes[3]);
    const qxobj* sea = ship_sea();
    ASSERT_NE(sea, nullptr);
    for (f32 speed : {1.0f, 1.2f}) {
        SCOPED_TRACE(speed);
        game_speed = speed;
        main_loop_pass();
        s32 t = phase_of(sea);
        ASSERT_GE(t, 0);
        for (s32 k = 0; k < 20; ++k) {
            main_loop_pass();
            const s32 next = phase_of(sea);
            EXPECT_EQ((next - t + SOUL_SINE_STEPS) % SOUL_SINE_STEPS, 3);
            t = next;
        }
    }
    game_speed = 1.0f;
    subobject_array[0].phase = -100;
    const auto* prop = reinterpret_cast<const qxsobj*>(qxitem_get(&subobject_array[0].sobj));
    ASSERT_NE(prop, nullptr);
    s32 near_zero = 0;
    for (s32 k = 0; k < 400; ++k) {
        main_loop_pass();
        const s32 t = phase_of(sea);
        if (t >= 100) continue;
        ++near_zero;
        const s32 i = t + SOUL_SINE_STEPS - 100;
        ASSERT_GE(i, 924);
        ASSERT_LE(i, 1023);
        EXPECT_EQ(prop->ang.z, 0.2f * soul_sine[i]);
    }
    EXPECT_GT(near_zero, 10);
    unload_section(BGND_SECTION_SLOT);
}

TEST_F(ArenaFxScene, AShipSetUpMissingAPropOrASailEndsBeforeAnyMotion) {
    load(kScenes[3]);
    for (u32 id : {5u, 26u}) {
        SCOPED_TRACE(id);
        destroy_qxprocs_pid(0x8101);
        qxsobj* part = obj_find_sobj_by_id(bgnd_obj, id);
        ASSERT_NE(part, nullptr);
        qxobj* sea = nullptr;
        for (qxptr* n = first_qxptr(&fgnd_qxobj_list); n && !sea; n = next_qxptr(n)) {
            auto* o = reinterpret_cast<qxobj*>(n->object);
            if (o->header.vtbl == &vtbl_qxobj && o->oid == 0x8221) sea = o;
        }
        ASSERT_NE(sea, nullptr);
        qxsobj* first = obj_find_sobj_by_id(bgnd_obj, 1);
        const RwV3d sea_ang = sea->ang, prop_ang = first->ang;
        const u32 word = part->atomic_word;
        part->atomic_word = (word & ~QX_PART_ID_MASK) | 0xEEu; // the part is not found by its id
        qxhdr* data = nullptr;
        create_qxproc_generic_tinystack(0x8101, 14, p_ship_motion_ctrl, sizeof(qxpdata_ship_motion),
                                        &data);
        auto* d = reinterpret_cast<qxpdata_ship_motion*>(data);
        ASSERT_NE(d, nullptr);
        qxitem_set(&d->sea, &sea->header);
        qxitem_set(&d->sky, &bgnd_sky_obj->header);
        main_loop_pass();
        part->atomic_word = word;
        EXPECT_EQ(find_qxproc_pid(0x8101), nullptr);
        // The object update keeps angles within a turn.
        const auto same = [](f32 a, f32 b) { return std::fabs(std::remainder(a - b, 6.2831853f)) < 1e-4f; };
        EXPECT_TRUE(same(sea->ang.z, sea_ang.z));
        EXPECT_TRUE(same(sea->ang.x, sea_ang.x));
        EXPECT_TRUE(same(first->ang.z, prop_ang.z));
    }
    unload_section(BGND_SECTION_SLOT);
}

} // namespace
