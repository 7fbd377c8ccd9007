// The start functions of the quest, hall and mini-game scenes, the ghost house, the palaces, the
// lost tomb and the drum arena, each on its arena of the built-in disc: the processes they make,
// the ghost's schedule, the hail, the quest stages, the crowds, the hall's and the grounds'
// fires, the tomb's statues and the drummers.
#include "assets/section.h"
#include "fight/collision.h"
#include "fight/game.h"
#include "frontend/journey_mode.h"
#include "kernel/main.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_sobj.h"
#include "platform/kit3d/RpGeometry.h"
#include "platform/kit3d/RpMaterial.h"
#include "platform/kit3d/RwCamera.h"
#include "render/display.h"
#include "rig/anim_proc.h"
#include "sound/sound.h"
#include "sound/sound_tables.h"
#include "stage/bgnd.h"
#include "stage/bgnd2.h"
#include "stage/cam.h"
#include "tests/stage/BgndFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace {

using bgndtest::BgndScreen;
using bgndtest::live_procs;
using bgndtest::objects_with_oid;

// A process of the arena's own list, as its kind shows it.
using proc_key = std::tuple<u32, s32, const void*>; // id, priority, stack kind's table
// Acts as the filter in load(): a new process whose id is not in this set is left out of the
// counts, so a start that makes a process with another id passes unnoticed until that id is added
// here.
const std::set<u32> kArenaPids = {0x8107, 0x3027, 0x3025, 0x203D, 0x3022,
                                  0x204A, 0x301D, 0x5002, 0x3011};

// Puts the globals that choose between variants of a start back to zero around each test. The mode
// of play is not among them, so a test that changes it has to set it back to 0 itself.
class ArenaStarts : public BgndScreen {
  protected:
    void SetUp() override {
        BgndScreen::SetUp();
        demo_fight = 0;
        journey_data.fight_arena_variant = 0;
        journey_data.first_visit = 0;
        f_load_meter_active = 0;
    }
    void TearDown() override {
        demo_fight = 0;
        journey_data.fight_arena_variant = 0;
        f_load_meter_active = 0;
        BgndScreen::TearDown();
    }
    // Loads arena n in a fresh screen; the arena processes it made, counted by kind.
    std::map<proc_key, s32> load(s32 n, std::function<void()> after = nullptr) {
        // Unloading the section first makes every call a fresh load, even when the same arena is
        // loaded twice in a row. The counts come from comparing the live processes before and
        // after load_background, so whatever was already running is left out.
        std::map<proc_key, s32> made;
        unload_section(BGND_SECTION_SLOT);
        run_top([&] {
            const std::set<qxproc*> before = live_procs();
            load_background(n);
            for (qxproc* p : live_procs())
                if (!before.count(p) && kArenaPids.count(p->pid))
                    ++made[{p->pid, p->priority, p->header.vtbl}];
            // Runs in the same pass as the load but after the counting, so processes that the
            // callback makes do not show up in the result. The arena's new processes have not had
            // their first run yet, which lets a callback alter the model before they see it.
            if (after) after();
        }, 0);
        return made;
    }
    static qxsobj* part(u32 id) { return bgnd_obj ? obj_create_sobj_by_id(bgnd_obj, id) : nullptr; }
    // False for a missing part as well as for a clear flag, so an EXPECT_FALSE on it does not
    // prove that the part exists. The same holds for no_zwrite.
    static bool billboard(u32 id) { return part(id) && (part(id)->render_flags & QXSOBJ_BILLBOARD); }
    static bool no_zwrite(u32 id) { return part(id) && (part(id)->render_flags & QXSOBJ_NO_ZWRITE); }
};

// The address of the table is what identifies the stack kind in a proc_key, so a process made with
// the right id and priority but another stack size counts as a different kind.
const void* tiny() { return &vtbl_qxproc_tinystack; }

TEST_F(ArenaStarts, EachStartMakesTheProcessesOfItsList) {
    struct Case {
        s32 arena;
        std::map<proc_key, s32> procs;
    };
    // Animation processes (0x5002, 10) are tiny-stack coroutines of the rig.
    const Case cases[] = {
        {2, {{{0x3022, 28, tiny()}, 1}}},
        {4, {{{0x8107, 27, tiny()}, 1}, {{0x301D, 28, tiny()}, 1}, {{0x5002, 10, tiny()}, 9},
             {{0x3011, 28, tiny()}, 1}}},
        {9, {{{0x8107, 27, tiny()}, 1}}},
        {12, {{{0x204A, 14, tiny()}, 2}, {{0x8107, 27, tiny()}, 1}}},
        {13, {}},
        {16, {{{0x3025, 28, tiny()}, 1}, {{0x5002, 10, tiny()}, 6}}},
        {17, {{{0x3027, 28, tiny()}, 1}, {{0x5002, 10, tiny()}, 12}}},
        {18, {}},
        {20, {}},
        {21, {{{0x203D, 27, tiny()}, 1}}},
    };
    // The maps are compared whole: a missing process, an extra one, or one with another priority
    // fails the case. An empty map means that none of the ids in kArenaPids may appear, and arena
    // 4 needs twelve processes of four kinds.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arena);
        EXPECT_EQ(load(c.arena), c.procs);
    }
}

TEST_F(ArenaStarts, FirstGhostKeepsItsRiseAndSinkSchedule) {
    load(2);
    std::vector<qxobj*> ghosts = objects_with_oid(0x3038);
    ASSERT_EQ(ghosts.size(), 3u);
    qxobj* ghost = nullptr;
    // The arena has three ghosts, and the one beyond z = 17 is the one that process 0x3022 moves.
    for (qxobj* g : ghosts)
        if (g->pos.z > 17.0f) ghost = g;
    ASSERT_NE(ghost, nullptr);
    std::vector<f32> y;
    for (s32 i = 0; i < 1500; ++i) {
        main_loop_pass();
        y.push_back(ghost->pos.y);
    }
    // The process ran first in the loading pass, one tick before the first sample.
    ASSERT_EQ(y[0], -3.0f);
    // Gives the 1-based number of the first sample from index `from` on that satisfies the
    // predicate: a hit at y[300] returns 301. Without a hit it returns 1500, which matches none of
    // the expected ticks.
    auto tick_of = [&](size_t from, auto pred) {
        for (size_t k = from; k < y.size(); ++k)
            if (pred(y[k])) return k + 1;
        return y.size();
    };
    // 300 ticks low, 361 rising to the top, 360 at the top, 360 sinking: 1381 in all.
    EXPECT_EQ(tick_of(0, [](f32 v) { return v != -3.0f; }), 301u);
    EXPECT_EQ(tick_of(0, [](f32 v) { return v == 3.0f; }), 660u);
    // The search starts at index 660, just past the first sample at the top (number 660). From 0
    // it would stop at once on the low samples, which also differ from 3.
    EXPECT_EQ(tick_of(660, [](f32 v) { return v != 3.0f; }), 1022u);
    // Starts at the first sinking sample, since the ghost's opening wait is at -3 too. The exact
    // float comparison requires the process to land on its end heights without rounding error.
    EXPECT_EQ(tick_of(1021, [](f32 v) { return v == -3.0f; }), 1381u);
}

TEST_F(ArenaStarts, GhostProcessEndsAsSoonAsItsGhostIsGone) {
    load(2);
    for (s32 i = 0; i < 20; ++i) main_loop_pass(); // inside its first 300-tick wait
    ASSERT_NE(find_qxproc_pid(0x3022), nullptr);
    // Walks a returned vector, not the live object list, so destroying a ghost does not disturb
    // the loop.
    for (qxobj* g : objects_with_oid(0x3038))
        if (g->pos.z > 17.0f) qxhdr_destroy(&g->header);
    main_loop_pass();
    EXPECT_EQ(find_qxproc_pid(0x3022), nullptr);
}

TEST_F(ArenaStarts, DemoFightInTheGhostHouseNeverHails) {
    const bgnd_sound_setup_row saved = bgnd_sound_setup_table[2];
    demo_fight = 1;
    for (s32 i = 0; i < 12; ++i) {
        // Presetting the hail sound makes a -1 afterwards proof that the start wrote it. Twelve
        // loads are needed because the choice is random: at three in four, a start that ignored
        // demo_fight would pass by luck with a chance of (1/4)^12.
        bgnd_sound_setup_table[2].ambience = 1388;
        load(2);
        EXPECT_EQ(bgnd_sound_setup_table[2].ambience, -1);
    }
    demo_fight = 0;
    // The row is at -1 when this loop begins and is not preset here, so each 1388 must have been
    // written by a start. About 30 of the 40 loads should hail; the bounds leave room for chance,
    // yet fail if hail comes always or in only half the loads.
    s32 hail = 0;
    for (s32 i = 0; i < 40; ++i) {
        load(2);
        const s32 a = bgnd_sound_setup_table[2].ambience;
        ASSERT_TRUE(a == 1388 || a == -1) << a;
        hail += a == 1388;
    }
    EXPECT_GT(hail, 20); // three fights in four
    EXPECT_LT(hail, 40);
    bgnd_sound_setup_table[2] = saved;
}

// Follows part, atomic, geometry and material 0 to a texture, and gives null if the part, atomic,
// geometry or materials are missing, so callers assert on the result before using it.
RwTexture* first_texture(qxsobj* s) {
    RpGeometry* g = s && s->atomic ? RpAtomicGetGeometry(s->atomic) : nullptr;
    return g && RpGeometryGetNumMaterials(g) > 0 ? RpMaterialGetTexture(RpGeometryGetMaterial(g, 0)) : nullptr;
}

TEST_F(ArenaStarts, QuestStagesDressTheTrialStage) {
    set_mode_of_play(2);
    // Index 0: the standing stones only, no texture changed.
    RwTexture* floor = nullptr;
    RwTexture* wall = nullptr;
    load(20, [&] {
        floor = first_texture(part(1));
        wall = first_texture(part(2));
    });
    ASSERT_NE(floor, nullptr);
    ASSERT_NE(wall, nullptr);
    EXPECT_STREQ(RwTextureGetName(floor), "journey_floor11");
    EXPECT_STREQ(RwTextureGetName(wall), "journey_wall22");
    ASSERT_EQ(objects_with_oid(0x9018).size(), 1u);
    EXPECT_EQ(objects_with_oid(0x9018)[0]->light_mask, 1u);
    // Index 1: the gorge and entries 11 and 22.
    journey_data.fight_arena_variant = 1;
    load(20, [&] {
        floor = first_texture(part(1));
        wall = first_texture(part(2));
    });
    // The low digits of the ids are the entry numbers: 0x0B is 11 and 0x16 is 22. Comparing
    // pointers works because load_tga hands back the texture already loaded for the same id.
    EXPECT_EQ(floor, load_tga(static_cast<s32>(BGND_SECTION_SLOT), 0x2BD000B));
    EXPECT_EQ(wall, load_tga(static_cast<s32>(BGND_SECTION_SLOT), 0x2BD0016));
    for (s32 index : {9, 10}) {
        SCOPED_TRACE(index);
        journey_data.fight_arena_variant = index;
        // Cleared before each load, or the 14 left by index 9 would let index 10 pass without
        // setting any fog.
        fog_distance = 0;
        load(20);
        EXPECT_FLOAT_EQ(fog_color_real[0], 0.84f);
        EXPECT_FLOAT_EQ(fog_distance, 14.0f);
        EXPECT_EQ(fog_on, 1);
        ASSERT_NE(Camera, nullptr);
        EXPECT_FLOAT_EQ(RwCameraGetFarClipPlane(Camera), 450.0f);
    }
    set_mode_of_play(0);
}

TEST_F(ArenaStarts, QuestMapOpensWideOnlyAtTheQuestStart) {
    set_mode_of_play(2);
    // The first visit goes first, so the second load also shows that the wide far plane does not
    // linger once the flag is clear.
    for (s32 first : {1, 0}) {
        journey_data.first_visit = first;
        load(18);
        ASSERT_NE(Camera, nullptr);
        EXPECT_FLOAT_EQ(RwCameraGetFarClipPlane(Camera), first ? 6419.0f : bgnd_table[18].far_clip);
    }
    set_mode_of_play(0);
}

TEST_F(ArenaStarts, OnlookerNearItsEndSwitchesOnTheNextTick) {
    load(16);
    qxproc* crowd = find_qxproc_pid(0x3025);
    ASSERT_NE(crowd, nullptr);
    auto* d = reinterpret_cast<qxpdata_crowd*>(pdata_of_proc(crowd));
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->count, 6);
    for (s32 i = 0; i < 6; ++i) ASSERT_NE(qxitem_get(&d->players[i]), nullptr) << i;
    auto* a = reinterpret_cast<qxpdata_anim*>(qxitem_get(&d->players[0]));
    auto* b = reinterpret_cast<qxpdata_anim*>(qxitem_get(&d->players[1]));
    // Ensures that the positions set below lie beyond frame 10, so a frame under 1 after the pass
    // can only come from a newly started animation.
    ASSERT_GT(a->cur.hi_frame, 20.0f);
    a->cur.frame = a->cur.hi_frame - 10.0f;    // 10 left: switches
    b->cur.frame = b->cur.hi_frame - 10.5f;    // 10.5 left: plays on
    // With both rates at zero the pass cannot move the frames, so the crowd process sees exactly
    // 10 and 10.5 frames left. The 0.25 found on the first player afterwards was therefore set by
    // the switch.
    a->cur.rate = b->cur.rate = 0.0f;
    main_loop_pass();
    EXPECT_LT(a->cur.frame, 1.0f);
    EXPECT_FLOAT_EQ(a->cur.rate, 0.25f);
    EXPECT_LT(a->xfade, 1.0f);
    EXPECT_FLOAT_EQ(b->cur.frame, b->cur.hi_frame - 10.5f);
}

TEST_F(ArenaStarts, HallFiresWithoutTheSecondModelAreTheArenaModelsBillboards) {
    // The ghost house's model carries parts 2, 10 and 13 to 18; the hall's second model is not
    // loaded, so part 10 (a left-part fire) comes from it too.
    load(2, [] { start_hol(&bgnd_table[21]); });
    EXPECT_EQ(hol_left_bgnd_obj, nullptr);
    for (u32 id : {2u, 10u, 13u, 14u}) EXPECT_TRUE(billboard(id)) << id;
    // The far walls' fires: the later rule wins, flat and without depth writes.
    for (u32 id : {15u, 16u, 17u, 18u}) {
        EXPECT_FALSE(billboard(id)) << id;
        EXPECT_TRUE(no_zwrite(id)) << id;
    }
    EXPECT_NE(find_qxproc_pid(0x203D), nullptr);
}

TEST_F(ArenaStarts, PalaceGroundsTorchesAndLampsAndFadingStatues) {
    load(12);
    for (u32 id = 0x14; id <= 0x19; ++id) {
        SCOPED_TRACE(id);
        // Ids 0x14 to 0x17 turn towards the camera; 0x18 and 0x19 stay flat but share the depth
        // and sorting settings.
        EXPECT_EQ(billboard(id), id < 0x18);
        EXPECT_TRUE(no_zwrite(id));
        EXPECT_FLOAT_EQ(part(id)->sort_bias, -50.0f);
    }
    for (u32 id = 26; id <= 30; ++id) EXPECT_EQ(billboard(id), id < 30) << id;
    ASSERT_NE(bgnd_sky_obj, nullptr);
    EXPECT_FLOAT_EQ(bgnd_sky_clip_distance, 1600.0f);
    s32 fades = 0;
    for (s32 i = 0; i < number_of_danger_zones; ++i) {
        const danger_zone& z = background_danger_zones[i];
        if (z.type != 1) continue;
        ++fades;
        EXPECT_EQ(z.view_test, 1);
        // The zone's radius is one and a half times that of the atomic's world bounding sphere: a
        // radius of 2 gives 3.
        EXPECT_NEAR(z.shape.f[3], 1.5f * RpAtomicGetWorldBoundingSphere(z.atomic)->radius, 1e-3f);
    }
    EXPECT_EQ(fades, 4);
}

TEST_F(ArenaStarts, TombStatuesWithoutOneUpperPartLoseOnlyItsFadeZone) {
    // Finds which of the four upper parts have a type 1 zone by matching atomics, so the result
    // does not depend on the order in which zones were added.
    auto fade_parts = [] {
        std::set<u32> v;
        for (s32 i = 0; i < number_of_danger_zones; ++i)
            for (u32 id : {55u, 65u, 75u, 85u})
                if (background_danger_zones[i].type == 1 &&
                    background_danger_zones[i].atomic == obj_find_atomic_by_id(bgnd_obj, id))
                    v.insert(id);
        return v;
    };
    std::set<u32> whole, without;
    load(9, [&] {
        whole = fade_parts();
        for (u32 id : {50u, 51u, 52u, 80u, 81u, 82u})
            EXPECT_FALSE(RpAtomicGetFlags(part(id)->atomic) & rpATOMICRENDER) << id;
        const RwRGBA* c = RpMaterialGetColor(RpGeometryGetMaterial(RpAtomicGetGeometry(part(55)->atomic), 0));
        EXPECT_EQ(c->red, 0x60);
        EXPECT_EQ(c->alpha, 0xFF);
        // The same start over a model whose part 85 is gone.
        initialize_background_danger_zones();
        // The low byte of atomic_word holds the part id; changing it to 0xEE makes the lookup by
        // id miss. The atomic must also leave the clump, as obj_find_atomic_by_id could still find
        // it there. The zone table was emptied first, so zones from the real load cannot be
        // mistaken for the second start's.
        part(85)->atomic_word = (part(85)->atomic_word & ~0xFFu) | 0xEE;
        RpAtomic* a85 = obj_find_atomic_by_id(bgnd_obj, 85);
        if (a85) RpClumpRemoveAtomic(bgnd_obj->clump[0], a85);
        start_lost_tomb(&bgnd_table[9]);
        without = fade_parts();
        // Back in the clump, the atomic is destroyed together with it; left out, nothing in the
        // clump would own it.
        if (a85) RpClumpAddAtomic(bgnd_obj->clump[0], a85);
    });
    EXPECT_EQ(whole, (std::set<u32>{55, 65, 75, 85}));
    EXPECT_EQ(without, (std::set<u32>{55, 65, 75}));
}

TEST_F(ArenaStarts, StartsWithoutTheirModelsSkipWhatIsMissing) {
    // The studio's section holds none of their models: every step finds nothing.
    load(22, [] {
        qxobj* const studio = bgnd_obj;
        bgnd_obj = nullptr;
        // Calls the start functions straight from the table, with no model loaded for any of them.
        // bgnd_obj is put back afterwards, since the studio is still the loaded arena.
        for (s32 n : {2, 4, 9, 12, 13, 16, 17, 18, 20, 21}) bgnd_table[n].start(&bgnd_table[n]);
        bgnd_obj = studio;
    });
    EXPECT_EQ(find_qxproc_pid(0x301D) != nullptr, true); // the crowd process runs over no one
    // Gives the processes made without models a few runs; the check is simply that they get
    // through them.
    for (s32 i = 0; i < 5; ++i) main_loop_pass();
}

TEST_F(ArenaStarts, FadeZonesRefusedWhenTheTableIsFullAreSkipped) {
    s32 count = 0;
    load(9, [&] {
        initialize_background_danger_zones();
        // Fills every slot with dummy zones until the add is refused, so each zone the tomb asks
        // for next is turned down and the start has to cope with the null result.
        while (add_background_danger_zone(nullptr, 0, 0)) {}
        start_lost_tomb(&bgnd_table[9]);
        count = number_of_danger_zones;
    });
    EXPECT_EQ(count, MAX_DANGER_ZONES);
}

class ArenaDrum : public ArenaStarts {
  protected:
    void TearDown() override {
        // Drumming sets this global, and WithoutTheDrumThereIsNoDrummingAndNoMusic expects it to
        // be null, so a pointer left from an earlier test would make that one fail.
        bgnd_music_ptr1 = nullptr;
        ArenaStarts::TearDown();
    }
};

TEST_F(ArenaDrum, DrummerWaitsWhileTheLoadMeterShows) {
    // Set before the load so that the meter already shows at the drummer's first run.
    f_load_meter_active = 1;
    load(4);
    ASSERT_NE(drummer_pdata_anim, nullptr);
    for (s32 i = 0; i < 120; ++i) main_loop_pass();
    EXPECT_FLOAT_EQ(drummer_pdata_anim->cur.frame, 0.0f);
    f_load_meter_active = 0;
    s32 ticks = 0;
    // The limit of 100 ends the loop if he never starts. An exact 16 also shows that he moves on
    // the very first pass after the meter is gone.
    while (drummer_pdata_anim->cur.frame < 4.0f && ticks < 100) {
        main_loop_pass();
        ++ticks;
    }
    EXPECT_EQ(ticks, 16); // four frames at 0.25 a tick
}

TEST_F(ArenaDrum, WithoutTheDrumThereIsNoDrummingAndNoMusic) {
    load(4, [] {
        // The drum's part id is taken off it before the drummer's first run.
        part(20)->atomic_word = (part(20)->atomic_word & ~0xFFu) | 0xEE;
    });
    for (s32 i = 0; i < 200; ++i) main_loop_pass();
    EXPECT_FLOAT_EQ(drummer_pdata_anim->cur.frame, 0.0f);
    EXPECT_EQ(bgnd_music_ptr1, nullptr);
    // The process must be gone from the active list: a drummer that stayed alive but idle would
    // satisfy the frame and music checks above.
    for (qxptr* n = first_qxptr(&active_proc_list); n; n = next_qxptr(n))
        EXPECT_NE(reinterpret_cast<qxproc*>(n->object)->code, p_animate_drummer);
}

TEST_F(ArenaDrum, WalkerNeverChangesAndTheOthersDoNearTheirEnd) {
    load(4);
    qxproc* control = find_qxproc_pid(0x301D);
    ASSERT_NE(control, nullptr);
    auto* d = reinterpret_cast<qxpdata_peasents*>(pdata_of_proc(control));
    ASSERT_NE(d, nullptr);
    for (s32 i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(d->onlooker[i].kind, peasent_data_table[i].kind);
        ASSERT_NE(qxitem_get(&d->onlooker[i].player), nullptr);
    }
    auto* walker = reinterpret_cast<qxpdata_anim*>(qxitem_get(&d->onlooker[1].player));
    auto* sitter = reinterpret_cast<qxpdata_anim*>(qxitem_get(&d->onlooker[4].player));
    EXPECT_EQ(walker->cur.anim, peasent_walk_anims[0]);
    for (s32 t = 0; t < 400; ++t) {
        // Put back to one frame before the end on every pass, well inside the range where the
        // others switch, so 400 passes give a random choice ample chance to show itself.
        walker->cur.frame = walker->cur.hi_frame - 1.0f;
        main_loop_pass();
        ASSERT_EQ(walker->cur.anim, peasent_walk_anims[0]);
        ASSERT_FLOAT_EQ(walker->xfade, 1.0f);
    }
    sitter->cur.frame = sitter->cur.hi_frame - 5.0f;
    main_loop_pass();
    // The cross-fade is the sign of a change. The new animation is picked from three, so the test
    // accepts any of them.
    EXPECT_LT(sitter->xfade, 1.0f);
    const qxa_hdr* now = sitter->cur.anim;
    EXPECT_TRUE(now == peasent_sit_anims[0] || now == peasent_sit_anims[1] || now == peasent_sit_anims[2]);
}

TEST_F(ArenaDrum, DrummerHiddenFromEnteringHisSphereUntil60TicksAfterLeaving) {
    load(4);
    // The small drummer at (13, 0.6, -8.75): his zone is a hide zone without view test.
    const danger_zone* zone = nullptr;
    for (s32 i = 0; i < number_of_danger_zones; ++i)
        if (background_danger_zones[i].type == 2 &&
            std::fabs(background_danger_zones[i].shape.f[2] + 8.75f) < 0.01f)
            zone = &background_danger_zones[i];
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->view_test, 0);
    EXPECT_NEAR(zone->shape.f[1], 1.6f, 1e-3f);
    EXPECT_NEAR(zone->shape.f[3], 3.5f, 1e-3f);
    const s32 saved = intro_finished;
    intro_finished = 1;
    auto shown = [&] { return (RpAtomicGetFlags(zone->atomic) & rpATOMICRENDER) != 0; };
    // Roughly 15.7 from the centre, against a radius of 3.5; the inside point below is the centre
    // itself.
    RwV3d outside = {0, 2, 0};
    keep_camera_out_of_danger_zones(&outside);
    EXPECT_TRUE(shown());
    RwV3d inside = {13, 1.6f, -8.75f};
    keep_camera_out_of_danger_zones(&inside);
    EXPECT_FALSE(shown());
    // Staying inside must not use up the delay. If the 60 ticks ran from entering, he would be
    // back about 30 calls after leaving.
    for (s32 i = 0; i < 30; ++i) keep_camera_out_of_danger_zones(&inside);
    s32 ticks = 0;
    while (!shown() && ticks < 100) {
        // The function takes a pointer it may write through, so each call gets a fresh copy and
        // the camera is tested from the same outside point.
        RwV3d out = outside;
        keep_camera_out_of_danger_zones(&out);
        ++ticks;
    }
    EXPECT_EQ(ticks, 60);
    intro_finished = saved;
}

} // namespace
