// The fighters' own ground and air effects in a real fight on the built-in disc. Fighter 20
// stomps and belly-slams in arena 4 and fighter 0 summons his fire there; in arena 6 fighter
// 18's flies circle him and trail him as he walks, and fighter 19 steams and breathes until he
// lies beaten. The moves that fire the stomps and the summoning are driven here by calling the
// ground-contact entry in the fighter's own context. Two runs give the same frames; with
// GAME_TEST_DUMP the frames are written as zyp_fighters_<scene>_<n>.tga.
#include "EffectsFixture.h"

#include "effects/zyp.h"
#include "effects/zyp_fly.h"
#include "effects/zyp_ground.h"
#include "effects/zyp_mist.h"
#include "platform/os/CRand.h"
#include "tests/support/FrameGrab.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

std::vector<pfx*> effects_of(u32 pid) {
    std::vector<pfx*> out;
    for (qxptr* n = first_qxptr(&pfx_render_list); n; n = next_qxptr(n)) {
        if (!n->object || !n->object->instance || n->object->vtbl != &vtbl_pfx) continue;
        pfx* e = reinterpret_cast<pfx*>(n->object);
        const qxhdr* p = qxitem_get(&e->proc);
        if (p && reinterpret_cast<const qxproc*>(p)->pid == pid) out.push_back(e);
    }
    return out;
}

using fxtest::live_of;

void reseed() {
    crt_srand(7);
    sgenrand(7);
    reseed_rnd_tbl = 0;
}

// Runs f as the fighter's own code would: his record, object and body animation current.
template <class F> void as_fighter(qxpdata_plyr* r, F f) {
    qxpdata_plyr* const me = plyr_pdata;
    qxobj* const obj = plyr_obj;
    qxpdata_anim* const anim = plyr_anim_pdata;
    plyr_pdata = r;
    plyr_obj = reinterpret_cast<qxobj*>(qxitem_get(&r->obj));
    plyr_anim_pdata = reinterpret_cast<qxpdata_anim*>(
        pdata_of_proc(reinterpret_cast<qxproc*>(qxitem_get(&r->body_anim))));
    f();
    plyr_pdata = me;
    plyr_obj = obj;
    plyr_anim_pdata = anim;
}

struct scene {
    std::vector<std::vector<u8>> frames;
};

class ZypFighters : public fxtest::EffectsFixture {
  protected:
    void begin(s32 p1, s32 p2, s32 arena) {
        fighttest::fight_setup s;
        s.p1_fighter = p1;
        s.p2_fighter = p2;
        s.arena = arena;
        s.rounds_to_win = 1;
        s.round_time = 99;
        reseed(); // the intro's camera draws too
        start_fight(s);
        ASSERT_TRUE(run_until_fighting());
        place(p1_pdata, -0.8f, 1.5708f);
        place(p2_pdata, 0.8f, -1.5708f);
        run(2);
    }
    void shoot(const std::string& name, scene* s) {
        std::vector<u8> rgb;
        int w = 0, h = 0;
        EXPECT_TRUE(grab_frame(name + std::to_string(s->frames.size()), &rgb, &w, &h));
        s->frames.push_back(std::move(rgb));
    }

    scene stomps_and_fire(const std::string& tag) {
        scene s;
        begin(20, 0, 4);
        if (HasFatalFailure()) return s;
        EXPECT_NE(qxitem_get(&fast_stomp_pfx_item), nullptr);
        EXPECT_NE(qxitem_get(&slow_stomp_pfx_item), nullptr);
        EXPECT_NE(qxitem_get(&fire_burst_pfx_item), nullptr);
        EXPECT_NE(qxitem_get(&explosion_pfx_item), nullptr);
        const std::string name = "zyp_fighters_stomp_" + tag;
        // Made again from here, so that their processes run in the same place of the order in
        // every run whatever the loading's timing did.
        for (u32 pid : {PID_STOMP_DUST, PID_VEZHRAK_FIRE_BURST})
            for (pfx* e : effects_of(pid))
                qxhdr_destroy(qxitem_get(&e->proc));
        reseed();
        as_fighter(p1_pdata, [] { start_pfx_stomp_dust_proc(); });
        as_fighter(p2_pdata, [] { start_pfx_vezhrak_fire_burst_proc(); });
        fighttest::sounds().clear();
        as_fighter(p1_pdata, [] { truv_function(3); });
        run(12);
        // The ring is in arena 4's dust colour (128, 128, 128, alpha 128 fading out).
        for (pfx* e : effects_of(PID_STOMP_DUST))
            for (s32 i = 0; i < e->instance.live_count; ++i) {
                u32 c = 0;
                std::memcpy(&c,
                            pfx_get_field(&e->instance, -2, PFXRF_COLOR) +
                                std::ptrdiff_t(i) * e->instance.frames[0].stride,
                            4);
                EXPECT_EQ(c & 0xFFFFFFu, 0x808080u);
                EXPECT_LE(c >> 24, 128u);
            }
        EXPECT_GT(live_of(PID_STOMP_DUST), 200); // both rings
        shoot(name, &s);
        pfx* ring = nullptr;
        as_fighter(p1_pdata, [&] { ring = start_pfx_belly_slam_ring(plyr_obj); });
        EXPECT_NE(ring, nullptr);
        // Fighter 0's summoning point, between the two, stored as his move stores it.
        p2_pdata->exit_float_1 = 0.0f;
        p2_pdata->exit_float_2 = 0.7f;
        as_fighter(p2_pdata, [] { truv_function(4); });
        run(18);
        EXPECT_GT(live_of(PID_VEZHRAK_FIRE_BURST), 100);
        shoot(name, &s);
        run(30);
        shoot(name, &s);
        EXPECT_EQ(fighttest::count_of(SND_STOMP), 1);
        EXPECT_EQ(fighttest::count_of(SND_FIRE_BURST), 1);
        return s;
    }

    scene flies_and_mist(const std::string& tag) {
        scene s;
        begin(18, 19, 6);
        if (HasFatalFailure()) return s;
        qxobj* keshult = obj_of(p1_pdata);
        qxobj* volkrash = obj_of(p2_pdata);
        EXPECT_EQ(effects_of(PID_FLY_SWARM).size(), 1u);
        EXPECT_EQ(effects_of(PID_VOLKRASH_MIST).size(), 2u);
        EXPECT_EQ(effects_of(PID_BREATH_MIST).size(), 1u);
        // The set-ups ran while the screen loaded, whose timing moves their draws: the effects
        // start again from here.
        for (u32 pid : {PID_FLY_SWARM, PID_VOLKRASH_MIST, PID_BREATH_MIST})
            for (pfx* e : effects_of(pid))
                qxhdr_destroy(qxitem_get(&e->proc));
        reseed();
        as_fighter(p1_pdata, [&] { start_pfx_fly(keshult); });
        as_fighter(p2_pdata, [&] {
            start_pfx_mist_volkrash(volkrash);
            start_pfx_breath_mist(volkrash);
        });
        const std::string name = "zyp_fighters_flies_" + tag;
        run(40);
        EXPECT_EQ(effects_of(PID_FLY_SWARM).size(), 1u);
        if (effects_of(PID_FLY_SWARM).empty()) return s;
        pfx* swarm = effects_of(PID_FLY_SWARM)[0];
        EXPECT_EQ(swarm->instance.live_count, 40);
        EXPECT_GT(live_of(PID_VOLKRASH_MIST), 50);
        shoot(name, &s);
        // He walks toward his opponent; the swarm's centre follows him.
        const f32 from = keshult->pos.x;
        EXPECT_TRUE(pad_test_set_script("0 1 -\n0 0 RIGHT\n50 0 -\n"));
        auto trail = [&] {
            return std::hypot(keshult->pos.x - swarm->user[FLY_CENTRE].f,
                              keshult->pos.z - swarm->user[FLY_CENTRE + 2].f);
        };
        f32 longest = 0.0f;
        run(50, [&](s32) {
            longest = std::max(longest, trail());
            return true;
        });
        EXPECT_GT(keshult->pos.x - from, 0.3f);
        EXPECT_GT(longest, 0.01f); // behind him while he walks
        EXPECT_LT(longest, 0.5f);
        shoot(name, &s);
        // Beaten, fighter 19's mist and breath are not renewed and fade away.
        adjust_p2_life(-1.0f);
        std::vector<u32> states;
        EXPECT_TRUE(run_until(
            [&] {
                states.push_back(p2_pdata->state);
                return p2_pdata->state == ST_LYING || p2_pdata->state == ST_DIZZY;
            },
            1500))
            << std::hex << states.front() << " " << states[states.size() / 2] << " "
            << states.back();
        bool held = true;
        run(50, [&](s32) {
            held &= p2_pdata->state == ST_LYING || p2_pdata->state == ST_DIZZY;
            return true;
        });
        if (held) {
            EXPECT_EQ(live_of(PID_VOLKRASH_MIST), 0);
            EXPECT_EQ(live_of(PID_BREATH_MIST), 0);
        }
        EXPECT_EQ(swarm->instance.live_count, 40);
        shoot(name, &s);
        return s;
    }
};

TEST_F(ZypFighters, StompsBellySlamAndSummonedFireInArena4) {
    const scene a = stomps_and_fire("");
    ASSERT_EQ(a.frames.size(), 3u);
    EXPECT_NE(a.frames[0], a.frames[1]);
    EXPECT_NE(a.frames[1], a.frames[2]);
    TearDown();
    SetUp();
    const scene b = stomps_and_fire("again_");
    ASSERT_EQ(b.frames.size(), a.frames.size());
    for (size_t k = 0; k < a.frames.size(); ++k)
        EXPECT_TRUE(a.frames[k] == b.frames[k]) << "frame " << k;
}

TEST_F(ZypFighters, FliesAroundFighter18AndFighter19sColdBreathInArena6) {
    const scene a = flies_and_mist("");
    ASSERT_EQ(a.frames.size(), 3u);
    TearDown();
    SetUp();
    const scene b = flies_and_mist("again_");
    ASSERT_EQ(b.frames.size(), a.frames.size());
    for (size_t k = 0; k < a.frames.size(); ++k)
        EXPECT_TRUE(a.frames[k] == b.frames[k]) << "frame " << k;
}

} // namespace
