// The move effects in real fights on the built-in disc: fighter 15's fan waves and fighter 5's
// telekinesis on her (glows at his head and hands, glows over her body, smoke under her), then
// fighter 5's armed block with its flash and sparks; fighter 9's kiss and fighter 7's clap. Each scene runs
// twice and draws the same frames. With GAME_TEST_DUMP the frames are written as
// zol_moves_<scene>_<n>.tga (and again_...).
#include "EffectFixture.h"

#include "effects/zol_clap.h"
#include "effects/zol_fan.h"
#include "effects/zol_telekinesis.h"
#include "effects/zol_weapon.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_sobj.h"
#include "platform/os/CRand.h"
#include "rig/weapon.h"
#include "tests/support/FrameGrab.h"

#include <string>
#include <vector>

namespace {

fan_wave_rec* fan_rec() {
    qxproc* p = find_qxproc_pid(SELUVRA_FAN_WAVES_ID);
    qxhdr* h = p ? first_qxhdr(&p->data_list) : nullptr;
    return reinterpret_cast<fan_wave_rec*>(h);
}

s32 visible_waves() {
    fan_wave_rec* d = fan_rec();
    s32 n = 0;
    for (s32 k = 0; d && k < FAN_WAVE_SLOTS; ++k) n += d->active[k];
    return n;
}

struct scene_result {
    std::vector<std::vector<u8>> frames;
    std::vector<s32> most; // the most live particles (or waves) of each effect, in scene order
};

class ZolMovesScene : public zoltest::FighterEffects {
  protected:
    void shoot(const std::string& scene, scene_result* r) {
        std::vector<u8> rgb;
        int w = 0, h = 0;
        EXPECT_TRUE(grab_frame(again_ + "zol_moves_" + scene + "_" + std::to_string(r->frames.size()),
                               &rgb, &w, &h));
        r->frames.push_back(std::move(rgb));
    }
    void seed() {
        sgenrand(9);
        crt_srand(9);
        reseed_rnd_tbl = 0;
    }
    static void keep_most(scene_result* r, size_t k, s32 v) {
        if (r->most.size() <= k) r->most.resize(k + 1, 0);
        r->most[k] = std::max(r->most[k], v);
    }

    // Fighter 15 (player 1) lifts with her fan, then fighter 5 takes her by telekinesis.
    scene_result fan_and_telekinesis() {
        scene_result r;
        start_effects_fight({.arena = 0, .p1_fighter = 15, .p2_fighter = 5, .seed = 9});
        seed();
        run(170, [&](s32 pass) {
            if (pass == 2) as_fighter(p1_pdata, [] { start_seluvra_fan_waves(); });
            if (pass == 70) {
                as_fighter(p2_pdata, [] { start_orbelth_supermove(3, plyr_obj, 100.0f); });
                as_fighter(p1_pdata, [] {
                    start_orbelth_supermove_reaction(plyr_obj, 100.0f);
                    vordask_function(27);
                });
            }
            if (pass == 150)
                as_fighter(p2_pdata, [] {
                    start_weapon_flash();
                    start_weapon_spark(plyr_obj);
                    start_weapon_bouncy_spark(plyr_obj);
                });
            keep_most(&r, 0, visible_waves());
            keep_most(&r, 1, zoltest::live_of(ORBELTH_SUPERMOVE_ID));
            keep_most(&r, 2, zoltest::live_of(WEAPON_FLASH_ID));
            keep_most(&r, 3, zoltest::live_of(WEAPON_SPARK_ID) + zoltest::live_of(WEAPON_BOUNCY_SPARK_ID));
            if (pass == 20 || pass == 40 || pass == 78 || pass == 100 || pass == 153) shoot("fan", &r);
            return true;
        });
        return r;
    }

    // Fighter 9 (player 1) blows a kiss; fighter 7 claps.
    scene_result kiss_clap_block() {
        scene_result r;
        start_effects_fight({.arena = 0, .p1_fighter = 9, .p2_fighter = 7, .seed = 9});
        seed();
        run(150, [&](s32 pass) {
            if (pass == 2) as_fighter(p1_pdata, [] { start_irbeth_kiss(); });
            if (pass == 40) as_fighter(p2_pdata, [] { start_vostik_clap(); });
            // Her sticks' row names no flash or spark art: her block shows none.
            if (pass == 110)
                as_fighter(p1_pdata, [] {
                    start_weapon_flash();
                    start_weapon_spark(plyr_obj);
                });
            keep_most(&r, 0, zoltest::live_of(IRBETH_KISS_ID));
            keep_most(&r, 1, zoltest::live_of(VOSTIK_CLAP_ID));
            keep_most(&r, 2, zoltest::live_of(WEAPON_FLASH_ID) + zoltest::live_of(WEAPON_SPARK_ID));
            if (pass == 12 || pass == 48 || pass == 75) shoot("clap", &r);
            return true;
        });
        return r;
    }

    template <class Scene> void twice(Scene scene) {
        const scene_result first = scene();
        TearDown();
        SetUp();
        again_ = "again_";
        const scene_result again = scene();
        again_.clear();
        ASSERT_EQ(first.frames.size(), again.frames.size());
        for (size_t i = 0; i < again.frames.size(); ++i)
            EXPECT_TRUE(first.frames[i] == again.frames[i]) << "frame " << i;
        EXPECT_EQ(first.most, again.most);
        result_ = first;
    }

    std::string again_;
    scene_result result_;
};

TEST_F(ZolMovesScene, FanWavesAndTelekinesisShowAndRepeat) {
    twice([this] { return fan_and_telekinesis(); });
    ASSERT_EQ(result_.most.size(), 4u);
    EXPECT_GE(result_.most[0], 7) << "the fan's waves roll out";
    // Thrower 3 glows, held 24 glows, smoke up to 168 puffs.
    EXPECT_GT(result_.most[1], 27 + 100);
    EXPECT_EQ(result_.most[2], 1) << "the katana block's flash";
    EXPECT_GT(result_.most[3], 40) << "the katana block's sparks";
    std::printf("waves %d, telekinesis particles %d, flash %d, sparks %d\n", result_.most[0],
                result_.most[1], result_.most[2], result_.most[3]);
}

TEST_F(ZolMovesScene, KissAndClapShowAndRepeat) {
    twice([this] { return kiss_clap_block(); });
    ASSERT_EQ(result_.most.size(), 3u);
    EXPECT_GE(result_.most[0], 100) << "the kiss's sparkles";
    EXPECT_GE(result_.most[1], 700) << "the clap's puffs, flash and chunks";
    EXPECT_EQ(result_.most[2], 0);
    std::printf("kiss %d, clap %d\n", result_.most[0], result_.most[1]);
}

// ---- the fan waves' own rules, on the disc's wave model ----

class ZolFan : public zoltest::FighterEffects {};

// At 1.0 the pre-placed waves 7 and 8 (scales 2.12 and 2.28) vanish on the first tick, at 1.2
// waves 6 to 8; a new wave lives 51 ticks at 1.0 and 42 at 1.2.
TEST_F(ZolFan, PrePlacedWavesAndTheLifeOfANewWave) {
    struct row {
        f32 speed;
        s32 after_first; // waves left after the first tick
        s32 life;        // ticks of a wave born at scale 1.0
    } const rows[] = {{1.0f, 7, 51}, {1.2f, 6, 42}};
    for (const row& r : rows) {
        start_effects_fight({.game_speed = r.speed, .arena = 0, .p1_fighter = 15, .p2_fighter = 0});
        as_fighter(p1_pdata, [] { start_seluvra_fan_waves(); });
        fan_wave_rec* d = fan_rec();
        ASSERT_NE(d, nullptr);
        d->release_frame = 1e9f; // the move never releases
        EXPECT_EQ(d->count, 9);
        EXPECT_EQ(d->active[9], 0);
        run(1);
        EXPECT_EQ(d->count, r.after_first) << r.speed;
        // The first new wave fills the first free slot; follow it until it is hidden (the slot
        // may be filled again on that same tick, back at scale 1.0).
        s32 slot = -1, born = -1, gone = -1;
        f32 last = 0.0f;
        for (s32 t = 1; t < 120 && gone < 0; ++t) {
            run(1);
            if (slot < 0) {
                for (s32 k = 0; k < FAN_WAVE_SLOTS; ++k)
                    if (d->active[k] && d->waves[k]->scale.x == 1.0f) slot = k, born = t;
            } else if (!d->active[slot] || d->waves[slot]->scale.x < last) {
                gone = t;
            }
            if (slot >= 0) last = d->waves[slot]->scale.x;
        }
        ASSERT_GE(slot, 0) << r.speed;
        EXPECT_EQ(gone - born, r.life) << r.speed;
        TearDown();
        SetUp();
    }
}

TEST_F(ZolFan, TenWavesAtMostThenTheReleaseEndsItAsTheLastVanishes) {
    start_effects_fight({.arena = 0, .p1_fighter = 15, .p2_fighter = 0});
    const s32 whooshes = fighttest::count_of(SELUVRA_FAN_WAVE_SOUND);
    as_fighter(p1_pdata, [] { start_seluvra_fan_waves(); });
    EXPECT_EQ(fighttest::count_of(SELUVRA_FAN_WAVE_SOUND), whooshes + 1);
    fan_wave_rec* d = fan_rec();
    ASSERT_NE(d, nullptr);
    d->release_frame = 1e9f;
    d->growth = 0.0f; // no wave vanishes: the slots fill
    run(40);
    EXPECT_EQ(d->count, 10);
    EXPECT_GT(d->spawn_timer, 8.0f) << "the timer keeps growing while every slot is taken";
    d->growth = 0.02f;
    const qxobj* model = reinterpret_cast<qxobj*>(qxitem_get(&d->model));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->oid, SELUVRA_FAN_WAVES_ID);
    // Released: no new wave, and the model goes on the tick the last wave vanishes.
    d->release_frame = 0.0f;
    s32 most = 0, ticks = 0;
    while (fan_rec() && ticks < 200) {
        const s32 before = fan_rec()->count;
        run(1);
        ++ticks;
        if (fan_rec()) {
            EXPECT_LE(fan_rec()->count, before) << "no new wave after the release";
            EXPECT_NE(qxitem_get(&fan_rec()->model), nullptr);
        }
        most = std::max(most, before);
    }
    EXPECT_EQ(fan_rec(), nullptr);
    for (qxptr* n = first_qxptr(&fgnd_qxobj_list); n; n = next_qxptr(n))
        EXPECT_NE(reinterpret_cast<qxobj*>(n->object)->oid, SELUVRA_FAN_WAVES_ID);
}

} // namespace
