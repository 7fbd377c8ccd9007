// Real fights in the palace grounds (arena 12) and the palace (arena 13): the souls sweep in,
// curl about their centre or fly down the hall, trail their tails and whisper near the camera;
// then the finishing moves' effects on two standing fighters: fighter 16's tongue, acid and
// steam, fighter 2's ring and homing souls, fighter 10's sparks, arc and smoke, stopped part-way
// and winding down. Two runs draw the same frames. With GAME_TEST_DUMP the frames are written
// as souls_<arena>_<n>.tga and finishing_fx_<n>.tga.
#include "EffectsFixture.h"

#include "effects/zyp_acid.h"
#include "effects/zyp_beam.h"
#include "effects/zyp_okthar.h"
#include "effects/zyp_souls.h"
#include "platform/os/CRand.h"
#include "stage/cam.h"
#include "tests/support/FrameGrab.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

pfx* held(const qxitem& h) {
    qxhdr* r = qxitem_get(&h);
    return r && r->vtbl == &vtbl_pfx ? reinterpret_cast<pfx*>(r) : nullptr;
}

s32 live_of(const qxitem& h) {
    pfx* e = held(h);
    return e ? e->instance.live_count : 0;
}

// The live particles of the effects with this process id.
s32 live_with_pid(u32 pid) { return fxtest::live_of(pid); }

struct scene_result {
    std::vector<std::vector<u8>> frames;
    s32 souls = 0, tails = 0, inner = 0, whispers = 0;
};

class SoulScene : public fxtest::EffectsFixture {
  public:
    void shoot(const std::string& name, scene_result* r) {
        std::vector<u8> rgb;
        int w = 0, h = 0;
        EXPECT_TRUE(grab_frame(again_ + name + std::to_string(r->frames.size()), &rgb, &w, &h));
        r->frames.push_back(std::move(rgb));
    }

    scene_result palace_grounds() {
        scene_result r;
        start_effects_fight({.arena = 12, .seed = 7});
        EXPECT_TRUE(held(high_flying_soul_process));
        EXPECT_TRUE(held(flying_soul_process));
        fighttest::sounds().clear();
        sgenrand(7);
        crt_srand(7); // the engine's own emitter draws from the C library's generator
        run(360, [&](s32 pass) {
            pfx* low = held(flying_soul_process);
            if (low) {
                const u8* d = pfx_get_field(&low->instance, -2, PFXPP_FLOAT5);
                const s32 st = pfx_get_struct_size(&low->instance, PFXPP_FLOAT5);
                for (s32 i = 0; d && i < low->instance.live_count; ++i)
                    if (*reinterpret_cast<const f32*>(d + std::ptrdiff_t(i) * st) < 41.0f) ++r.inner;
            }
            r.souls = std::max(r.souls, live_of(flying_soul_process) + live_of(high_flying_soul_process));
            r.tails = std::max(r.tails, live_with_pid(0x800A) + live_with_pid(0x800C));
            if (pass % 120 == 0 && pass < 360) shoot("souls_12_", &r);
            return true;
        });
        r.whispers = fighttest::count_of(1364) + fighttest::count_of(1365);
        // Looking up over the wall toward the low souls' centre.
        camera_mode = 0;
        const RwV3d from = {12, 1.5f, 0}, at = {-42, 16, -2};
        set_camera_position(&from);
        look_at_target(&at);
        run(2);
        shoot("souls_12_", &r);
        return r;
    }

    scene_result palace() {
        scene_result r;
        start_effects_fight({.arena = 13, .seed = 7});
        EXPECT_TRUE(held(flying_soul_process));
        EXPECT_TRUE(held(orbiting_soul_process));
        fighttest::sounds().clear();
        sgenrand(7);
        crt_srand(7); // the engine's own emitter draws from the C library's generator
        run(360, [&](s32 pass) {
            r.souls = std::max(r.souls, live_of(flying_soul_process) + live_of(orbiting_soul_process));
            r.tails = std::max(r.tails, live_with_pid(0x800A) + live_with_pid(0x800E));
            if (pass % 120 == 0) shoot("souls_13_", &r);
            return true;
        });
        r.whispers = fighttest::count_of(1366) + fighttest::count_of(1367);
        return r;
    }

    // Fighter 16 works on fighter 2, then fighter 2 on fighter 16; in a second fight fighter 10
    // electrocutes fighter 2. The effects start from the loop's hook, between passes.
    scene_result finishing_fx() {
        scene_result r;
        start_effects_fight({.arena = 0, .p1_fighter = 16, .p2_fighter = 2, .seed = 5});
        qxobj* zog = obj_of(p1_pdata);
        qxobj* yrv = obj_of(p2_pdata);
        start_pfx_tongue_zogmar(zog, yrv);
        run(24);
        shoot("finishing_fx_", &r); // the tongue out
        start_pfx_acid_barf(zog, 40);
        start_pfx_acid_steam(zog, yrv, 60);
        run(40);
        shoot("finishing_fx_", &r); // acid falling, splats, steam
        const RwV3d ring = {yrv->pos.x, 0, yrv->pos.z};
        start_pfx_soul_ring(yrv, &ring);
        start_pfx_emitted_soul_proc(yrv);
        const RwV3d from = {zog->pos.x, 1.2f, zog->pos.z};
        emit_soul(5, &from);
        run(30, [&](s32) {
            r.souls = std::max(r.souls, live_of(emitted_soul_pfx_item));
            return true;
        });
        shoot("finishing_fx_", &r); // the ring spreading, souls homing in
        run(200);
        EXPECT_EQ(live_of(emitted_soul_pfx_item), 0) << "the souls reached him";
        return r;
    }

    scene_result sparks() {
        scene_result r;
        start_effects_fight({.arena = 0, .p1_fighter = 10, .p2_fighter = 2, .seed = 5});
        qxobj* okt = obj_of(p1_pdata);
        qxobj* victim = obj_of(p2_pdata);
        start_pfx_spark_okthar_qz(okt, victim);
        start_pfx_electric_arc(okt, victim, 9);
        start_pfx_smoke_okthar_qz(victim);
        run(40);
        shoot("finishing_fx_sparks_", &r);
        stop_pfx_electric_arc();
        run(30);
        stop_pfx_spark_okthar_qz();
        stop_pfx_smoke_okthar_qz();
        run(20);
        shoot("finishing_fx_sparks_", &r); // winding down
        s32 ended = -1;
        run(600, [&](s32 pass) {
            if (!qxitem_get(&okthar_spark_pfx) && !qxitem_get(&okthar_electric_arc_pfx) &&
                !qxitem_get(&okthar_smoke_pfx)) {
                ended = pass;
                return false;
            }
            return true;
        });
        EXPECT_GT(ended, 0) << "all three ended by themselves";
        return r;
    }

    std::string again_;
    void twice(scene_result (SoulScene::*scene)(), scene_result* first) {
        *first = (this->*scene)();
        TearDown();
        SetUp();
        again_ = "again_";
        const scene_result again = (this->*scene)();
        ASSERT_EQ(first->frames.size(), again.frames.size());
        for (size_t i = 0; i < again.frames.size(); ++i)
            EXPECT_TRUE(first->frames[i] == again.frames[i]) << "frame " << i;
        EXPECT_EQ(first->souls, again.souls);
        EXPECT_EQ(first->whispers, again.whispers);
    }
};

TEST_F(SoulScene, PalaceGroundsSoulsSweepInCurlAndTrail) {
    scene_result r;
    twice(&SoulScene::palace_grounds, &r);
    EXPECT_GT(r.souls, 5);
    EXPECT_GT(r.inner, 0) << "souls curl inside the inner circle";
    EXPECT_GT(r.tails, r.souls);
    std::printf("palace grounds: %d souls, %d tails, %d inner soul-ticks, %d whispers\n", r.souls,
                r.tails, r.inner, r.whispers);
}

TEST_F(SoulScene, PalaceSoulsOrbitFlyAndWhisper) {
    scene_result r;
    twice(&SoulScene::palace, &r);
    EXPECT_GT(r.souls, 5);
    EXPECT_GT(r.tails, r.souls);
    EXPECT_GT(r.whispers, 0) << "souls passing the camera whisper";
    std::printf("palace: %d souls, %d tails, %d whispers\n", r.souls, r.tails, r.whispers);
}

TEST_F(SoulScene, FinishingEffectsOnTwoStandingFighters) {
    const scene_result r = finishing_fx();
    EXPECT_EQ(r.souls, 5) << "emit_soul(5) released five";
    TearDown();
    SetUp();
    sparks();
}

} // namespace
