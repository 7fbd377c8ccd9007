// The torch-lit arenas and the two arenas on the water, each on its generated arena: the
// staggered flames, the palace without its turning parts, the fortress's fixed spins, the sea
// temple's early ends, the ship without its sea, and the rain that demo fights never have.
#include "assets/section.h"
#include "effects/yzu_weather.h"
#include "pfx/qx_particle.h"
#include "effects/zyp_ship.h"
#include "fight/collision.h"
#include "fight/game.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_sobj.h"
#include "pfx/fx.h"
#include "platform/kit3d/RpClump.h"
#include "platform/kit3d/RpGeometry.h"
#include "render/ani_texture.h"
#include "render/anitexture.h"
#include "rig/anim_proc.h"
#include "sound/sound_tables.h"
#include "stage/bgnd.h"
#include "stage/bgnd2.h"
#include "stage/bgnd2_sea.h"
#include "stage/bgnd2_torchlit.h"
#include "stage/cam.h"
#include "tests/stage/BgndFixture.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using bgndtest::BgndScreen;

// The control animating a material of the sub-object's atomic, or 0.
ani_texture_control* control_of(const qxsobj* s) {
    // Walks the global control list and matches by material pointer, so the answer is the first
    // control with a target among this geometry's materials. Empty target slots are skipped, and a
    // null sub-object, atomic or geometry gives null, which lets callers pass the result of a
    // failed lookup straight in.
    RpGeometry* g = s && s->atomic ? RpAtomicGetGeometry(s->atomic) : nullptr;
    if (!g) return nullptr;
    for (qxptr* n = first_qxptr(&ani_texture_control_list); n; n = next_qxptr(n)) {
        auto* c = reinterpret_cast<ani_texture_control*>(n->object);
        for (RpMaterial* t : c->targets)
            for (RwInt32 m = 0; t && m < RpGeometryGetNumMaterials(g); ++m)
                if (RpGeometryGetMaterial(g, m) == t) return c;
    }
    return nullptr;
}

// The list links objects through a common header, so the vtable test has to come first: only for a
// plain qxobj does the cast make oid a field that can be read.
s32 count_objects(u32 oid) {
    s32 n = 0;
    for (qxptr* p = first_qxptr(&fgnd_qxobj_list); p; p = next_qxptr(p)) {
        auto* o = reinterpret_cast<qxobj*>(p->object);
        n += o->header.vtbl == &vtbl_qxobj && o->oid == oid;
    }
    return n;
}

// Only the first number_of_danger_zones entries count. Resetting the zones before a start is run
// again therefore leaves just that run's zones in the total.
s32 fade_zones() {
    s32 n = 0;
    for (s32 i = 0; i < number_of_danger_zones; ++i) n += background_danger_zones[i].type == 1;
    return n;
}

// While it lives, the arena section's entry is no model: its model cannot be loaded.
class hidden_entry {
  public:
    // The directory belongs to the loaded section, so the guard must not outlive it; the tests
    // keep it inside the load callback. An index at or past the count changes nothing, which gives
    // callers a way to ask for no hiding at all.
    explicit hidden_entry(u32 entry) {
        section_table_entry& ste = section_slots[BGND_SECTION_SLOT].ste;
        if (entry < ste.count) {
            entry_ = &ste.directory[entry];
            saved_ = *entry_;
            entry_->type = 0;
            entry_->offset = ste.length; // past the section's end
        }
    }
    ~hidden_entry() {
        if (entry_) *entry_ = saved_;
    }

  private:
    sec_dir_entry* entry_ = nullptr;
    sec_dir_entry saved_ = {};
};

// The rain falls standing now, with their alpha, and the floor splashes' alpha.
struct rain_seen {
    s32 starts = 0, rain = 0, splash = 0;
    std::set<const pfx*> falls;
};
// Takes a snapshot of the render list as it stands. The alphas keep the value of the last matching
// effect and stay 0 when there is none, while the pointers in falls let a caller tell new rain
// from rain that was already there.
rain_seen rain_effects() {
    rain_seen r;
    for (qxptr* n = first_qxptr(&pfx_render_list); n; n = next_qxptr(n)) {
        if (!n->object || !n->object->instance) continue;
        const pfx* e = reinterpret_cast<const pfx*>(n->object);
        const char* name = e->instance.name ? e->instance.name : "";
        if (std::string(name) == "PFX_YZU_WEATHER_RAIN") {
            ++r.starts;
            r.falls.insert(e);
            // The two alphas live in different places: the rain's is a float in the effect's user
            // values, the splash's is the top byte of its packed colour, so 0xFF in that byte
            // reads as 255.
            r.rain = static_cast<s32>(e->user[WEATHER_ALPHA].f);
        } else if (std::string(name) == "PFX_YZU_WEATHER_RAIN_SPLASH") {
            r.splash = static_cast<s32>(e->instance.rgba >> 24);
        }
    }
    return r;
}

// The tests change the demo flag and the game speed, which are globals, so both are put back
// before the base class tears down and cannot leak into the next test.
class ArenaLitSea : public BgndScreen {
  protected:
    void SetUp() override {
        BgndScreen::SetUp();
        demo_fight = 0;
    }
    void TearDown() override {
        demo_fight = 0;
        reset_game_speed();
        BgndScreen::TearDown();
    }
    // Empties the arena slot first, so the same arena can be loaded repeatedly. The callback runs
    // in the same top-level call, straight after load_background returns. An ASSERT inside it
    // leaves only the callback: the code after load() still runs, with whatever the captured
    // variables hold by then.
    void load(s32 n, std::function<void()> after = nullptr) {
        unload_section(BGND_SECTION_SLOT);
        run_top([&] {
            load_background(n);
            if (after) after();
        }, 0);
    }
    static qxsobj* part(qxobj* o, u32 id) { return o ? obj_create_sobj_by_id(o, id) : nullptr; }
};

// The starting frame of row k is k times the fire's 8 frames divided by the number of rows,
// truncated: 4 rows step by 2 (0, 2, 4, 6), 8 rows by 1, and 6 rows also by 1, since 8 / 6
// truncates. The rate grows by 0.05 a row from the arena's base, so the fourth flame of arena 1
// runs at 0.25 + 0.15 = 0.40.
TEST_F(ArenaLitSea, FlamesAreStaggeredByTheirRowsFrameStepAndRate) {
    struct Flame {
        s32 frame;
        f32 rate;
    };
    struct Case {
        s32 arena;
        bool outer; // on the sea temple's outer scenery
        std::vector<u32> parts;
        std::vector<Flame> flames; // the fire has 8 frames
        u8 render_flags;
        u8 motion_flags;
    };
    const Case cases[] = {
        {1, false, {1, 2, 3, 4}, {{0, 0.25f}, {2, 0.30f}, {4, 0.35f}, {6, 0.40f}}, QXSOBJ_BILLBOARD, QXOBJ_ANG_ALWAYS},
        {5, false, {10, 11, 12, 13, 16, 17, 18, 19},
         {{0, 0.45f}, {1, 0.5f}, {2, 0.55f}, {3, 0.6f}, {4, 0.65f}, {5, 0.7f}, {6, 0.75f}, {7, 0.8f}},
         QXSOBJ_BILLBOARD, QXOBJ_ANG_ALWAYS},
        {7, false, {1, 2, 3, 4, 5, 6}, {{0, 0.25f}, {1, 0.3f}, {2, 0.35f}, {3, 0.4f}, {4, 0.45f}, {5, 0.5f}},
         QXSOBJ_BILLBOARD, 0},
        // The three rows name one part: its first texture takes row 0's frame and rate.
        {11, true, {1}, {{0, 0.45f}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arena);
        load(c.arena, [&] {
            // The sea temple's flame is a part of the separate outer scenery object, so looking it
            // up on bgnd_obj would search the wrong model.
            qxobj* o = c.outer ? reinterpret_cast<qxobj*>(qxitem_get(&seabeast_outer_bgnd_obj)) : bgnd_obj;
            ASSERT_NE(o, nullptr);
            for (size_t i = 0; i < c.parts.size(); ++i) {
                SCOPED_TRACE(c.parts[i]);
                qxsobj* s = part(o, c.parts[i]);
                ani_texture_control* ctl = control_of(s);
                ASSERT_NE(ctl, nullptr);
                EXPECT_EQ(get_ani_texture_numframes(ctl), 8);
                // The frame from the next update; the sea temple reads its animations after
                // its flames, which takes ticks.
                EXPECT_NEAR(ctl->position, static_cast<f32>(c.flames[i].frame), c.outer ? 1.5f : 0.0f);
                EXPECT_NEAR(ctl->rate, c.flames[i].rate, 1e-6f);
                // Masking compares just the one flag in each word, so other flags on the part do
                // not matter, and a case with 0 checks that the flag is absent.
                EXPECT_EQ(s->render_flags & QXSOBJ_BILLBOARD, c.render_flags);
                EXPECT_EQ(s->motion_flags & QXOBJ_ANG_ALWAYS, c.motion_flags);
            }
        });
    }
}

// More rows than frames: the truncated step is 0, so every flame starts at frame 0 while the
// rates still differ; a missing part is skipped and a texture that is not there gets the draw
// settings but no control.
TEST_F(ArenaLitSea, MoreFlamesThanFramesAllStartAtFrameZero) {
    load(24, [&] {
        // A second copy of the model under an id of its own, so the flames are started here with
        // chosen rows and not by the arena's start. The callback owns it and destroys it at the
        // end.
        qxobj* fresh = load_model(bgnd_table[24].model, 0x2999);
        ASSERT_NE(fresh, nullptr);
        std::vector<bgnd_flame_row> rows;
        for (s32 k = 0; k < 11; ++k) rows.push_back({static_cast<u32>(k) + 1, 0x10000, torch_info[k].texture});
        rows.push_back({0xEE, 0x10000, "ul_fire_ph_A"});   // no such part
        rows.push_back({0x25, 0x10000, "no_such_texture"}); // a column
        // Thirteen rows are passed in all, and 8 / 13 truncates to 0. The rates go on climbing by
        // row, from 0.45 for the first to 0.95 for the eleventh.
        start_staggered_flames(fresh, rows.data(), static_cast<s32>(rows.size()), 0.45f,
                               {QXOBJ_ANG_ALWAYS, QXSOBJ_BILLBOARD, false});
        for (s32 k = 0; k < 11; ++k) {
            SCOPED_TRACE(k);
            ani_texture_control* c = control_of(part(fresh, static_cast<u32>(k) + 1));
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->position, 0.0f);
            EXPECT_NEAR(c->rate, 0.45f + 0.05f * static_cast<f32>(k), 1e-6f);
        }
        EXPECT_EQ(obj_find_atomic_by_id(fresh, 0xEE), nullptr);
        qxsobj* column = part(fresh, 0x25);
        EXPECT_EQ(control_of(column), nullptr);
        EXPECT_TRUE(column->render_flags & QXSOBJ_BILLBOARD);
        qxhdr_destroy(&fresh->header);
    });
}

TEST_F(ArenaLitSea, PalaceWithoutATurningPartKeepsOnlyItsFlames) {
    struct Result {
        bool flames = true;
        f32 spin10 = 0;
        s32 new_procs = 0;
        f32 bias11 = 0;
    };
    // The start function and bgnd_part work on the global bgnd_obj, so the model is swapped in for
    // the run and every reading is taken before the old one goes back. Processes are compared by
    // pointer with a snapshot taken just before the start, so those of an earlier run are not
    // counted as new.
    auto run_on = [](qxobj* model) {
        Result r;
        qxobj* saved = bgnd_obj;
        bgnd_obj = model;
        std::set<qxproc*> before;
        for (qxptr* n = first_qxptr(&active_proc_list); n; n = next_qxptr(n))
            before.insert(reinterpret_cast<qxproc*>(n->object));
        start_holmvar_palace(&bgnd_table[7]);
        for (qxptr* n = first_qxptr(&active_proc_list); n; n = next_qxptr(n))
            r.new_procs += !before.count(reinterpret_cast<qxproc*>(n->object));
        for (u32 p = 1; p <= 6; ++p) r.flames = r.flames && control_of(bgnd_part(p));
        // Part 10 is looked up first because it may be the one taken out; spin10 then keeps its 0.
        if (qxsobj* s = obj_find_atomic_by_id(model, 10) ? bgnd_part(10) : nullptr) r.spin10 = s->spin.y;
        r.bias11 = bgnd_part(11)->sort_bias;
        bgnd_obj = saved;
        return r;
    };
    // Removing either part has to give the same result. With 9 gone, part 10 is still in the model
    // and yet must not spin, which shows that one missing part holds back the whole group,
    // together with the effects and part 11's sort bias.
    for (u32 missing : {9u, 10u}) {
        SCOPED_TRACE(missing);
        Result whole, without;
        load(7, [&] {
            qxobj* a = load_model(bgnd_table[7].model, 0x2999);
            qxobj* b = load_model(bgnd_table[7].model, 0x2999);
            ASSERT_TRUE(a && b);
            RpAtomic* gone = obj_find_atomic_by_id(b, missing);
            ASSERT_NE(gone, nullptr);
            // The atomic is only detached, not destroyed. It goes back into its clump before the
            // model is destroyed, so that it is released along with the rest.
            RpClumpRemoveAtomic(b->clump[0], gone);
            whole = run_on(a);
            without = run_on(b);
            RpClumpAddAtomic(b->clump[0], gone);
            qxhdr_destroy(&a->header);
            qxhdr_destroy(&b->header);
        });
        EXPECT_TRUE(whole.flames);
        EXPECT_FLOAT_EQ(whole.spin10, 0.0007f);
        EXPECT_GT(whole.new_procs, 0); // the fire smoke, embers and lava smoke
        EXPECT_FLOAT_EQ(whole.bias11, 50.0f);
        EXPECT_TRUE(without.flames);
        EXPECT_EQ(without.spin10, 0.0f);
        EXPECT_EQ(without.new_procs, 0);
        EXPECT_EQ(without.bias11, 0.0f);
    }
}

TEST_F(ArenaLitSea, FortressSpinsAreFixedAtTheSpeedOfItsStart) {
    set_game_speed(1.2f);
    f32 at_start = 0, later = 0;
    load(5, [&] {
        // Read while the speed is still 1.2, giving -0.0009 * 1.2 = -0.00108. The second reading
        // follows the change to 1.0 and must be the same number, not -0.0009.
        at_start = bgnd_part(15)->spin.y;
        set_game_speed(1.0f);
        later = bgnd_part(15)->spin.y;
    });
    EXPECT_FLOAT_EQ(at_start, -0.0009f * 1.2f);
    EXPECT_FLOAT_EQ(later, at_start);
    EXPECT_TRUE(bgnd_part(14)->motion_flags & QXOBJ_SPIN);
}

// Each case: what the sea temple's start leaves when part of its art cannot be loaded.
TEST_F(ArenaLitSea, SeaTempleEndsWhereItsArtRunsOut) {
    struct Case {
        const char* what;
        s32 hidden; // arena section entry, -1 none
        bool outer;
        bool sky;
        s32 oarsmen;
        s32 fades;
    };
    const Case cases[] = {
        {"whole", -1, true, true, 4, 8},
        {"no outer scenery", 1, false, false, 0, 0},
        {"an oarsman that cannot be loaded", 4, true, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Copies the expected row, then overwrites the four result fields with what was found.
        Case got = c;
        s32 rain_starts = 0;
        std::vector<f32> delays;
        load(11, [&] {
            if (c.hidden >= 0) {
                // The start again over the loaded arena, its first run's props left standing.
                hidden_entry hide(static_cast<u32>(c.hidden));
                // Clears what the first run would otherwise add to the results: its 0x5002
                // processes, its danger zones and its sky. Its oarsmen and rain stay, so those are
                // measured as differences from counts taken before the second start.
                destroy_qxprocs_pid(0x5002);
                initialize_background_danger_zones();
                bgnd_sky_obj = nullptr;
                const s32 oarsmen_before = count_objects(0x2035);
                const rain_seen rain_before = rain_effects();
                start_seabeast(&bgnd_table[11]);
                got.oarsmen = count_objects(0x2035) - oarsmen_before;
                for (const pfx* e : rain_effects().falls) rain_starts += !rain_before.falls.count(e);
            } else {
                got.oarsmen = count_objects(0x2035);
            }
            got.outer = qxitem_get(&seabeast_outer_bgnd_obj) != nullptr;
            got.sky = bgnd_sky_obj != nullptr;
            got.fades = fade_zones();
            for (qxptr* n = first_qxptr(&active_proc_list); n; n = next_qxptr(n)) {
                auto* p = reinterpret_cast<qxproc*>(n->object);
                if (p->pid == 0x5002) delays.push_back(p->timer);
            }
        });
        EXPECT_EQ(got.outer, c.outer);
        EXPECT_EQ(got.sky, c.sky);
        EXPECT_EQ(got.oarsmen, c.oarsmen);
        EXPECT_EQ(got.fades, c.fades);
        if (c.oarsmen) {
            // The process list need not be in rowing order, so the timers are sorted before they
            // are compared.
            std::sort(delays.begin(), delays.end());
            EXPECT_EQ(delays, (std::vector<f32>{0, 1, 2, 3})); // the rowers pull one tick apart
        } else {
            // Without oarsmen the start has ended early: no rowing process is waiting and no new
            // rain has begun. In the last case the outer scenery and sky are there but the fade
            // zones are not, so those come after the oarsmen.
            EXPECT_TRUE(delays.empty());
            EXPECT_EQ(rain_starts, 0);
        }
    }
}

TEST_F(ArenaLitSea, ShipWithoutItsSeaKeepsEverythingElse) {
    for (bool sea : {true, false}) {
        SCOPED_TRACE(sea ? "with its sea" : "without its sea");
        qxpdata_ship_motion motion = {};
        s32 fades = 0;
        bool sky = false;
        load(23, [&] {
            hidden_entry hide(sea ? 999u : 2u);
            // The first start left a motion process with the same pid. It has to go, or the lookup
            // below could find that one and read its data.
            destroy_qxprocs_pid(PROC_SHIP_MOTION_CTRL.pid);
            initialize_background_danger_zones();
            start_ship(&bgnd_table[23]);
            qxproc* p = find_qxproc_pid(PROC_SHIP_MOTION_CTRL.pid);
            ASSERT_NE(p, nullptr);
            // Copied out by value because the expectations run after the callback, when the
            // process data may no longer be there to read.
            motion = *reinterpret_cast<qxpdata_ship_motion*>(pdata_of_proc(p));
            fades = fade_zones();
            sky = bgnd_sky_obj != nullptr;
        });
        // A missing sea leaves both items of the motion data empty, the sky's included, although
        // the arena still has its sky object and its three fade zones.
        EXPECT_EQ(qxitem_get(&motion.sea) != nullptr, sea);
        EXPECT_EQ(qxitem_get(&motion.sky) != nullptr, sea);
        EXPECT_TRUE(sky);
        EXPECT_EQ(fades, 3);
    }
}

// Rain and its weather sound three fights in four, in both arenas on the water; never in a demo
// fight.
TEST_F(ArenaLitSea, RainFallsOnlyOutsideDemoFights) {
    struct Case {
        s32 arena;
        s32 sound, rain, splash;
    };
    for (const Case& c : {Case{23, 1372, 80, 100}, Case{11, 1373, 120, 255}}) {
        SCOPED_TRACE(c.arena);
        for (s32 demo : {1, 0}) {
            s32 rainy = 0;
            // With rain in three loads of four, 16 dry loads in a row have a chance of about
            // 0.25^16, or 2 in 10 billion, so asking for at least one rainy load does not fail by
            // bad luck.
            const s32 loads = demo ? 4 : 16;
            for (s32 i = 0; i < loads; ++i) {
                demo_fight = demo;
                s32 word = 0;
                rain_seen seen;
                load(c.arena, [&] {
                    word = bgnd_sound_setup_table[c.arena].ambience;
                    seen = rain_effects();
                });
                const bool rained = seen.starts == 1;
                rainy += rained;
                EXPECT_EQ(word, rained ? c.sound : -1);
                // Two starts would make rained false and pass for a dry load, so the upper limit
                // is checked separately.
                EXPECT_LE(seen.starts, 1);
                if (rained) {
                    EXPECT_EQ(seen.rain, c.rain);
                    EXPECT_EQ(seen.splash, c.splash);
                }
            }
            if (demo)
                EXPECT_EQ(rainy, 0);
            else
                EXPECT_GT(rainy, 0);
        }
    }
}

} // namespace

namespace {

// The arenas from vantages of their own, for the record (GAME_TEST_DUMP); each shows something
// other than the clear colour.
TEST_F(ArenaLitSea, ArenasAreShownFromTheirVantages) {
    struct Case {
        s32 arena;
        RwV3d pos, target;
        const char* name;
    };
    const Case cases[] = {
        {0, {0, 2.5f, 4}, {-5, 1.5f, -12}, "acid_bath_statues"},
        {0, {4, 3.0f, 0}, {-14, 1.5f, 0}, "acid_bath_brazier"},
        {1, {0, 2.5f, -6}, {6, 2.5f, 12}, "academy"},
        {5, {0, 2.5f, -4}, {8, 4, 10}, "fortress"},
        {7, {0, 2.5f, -6}, {0, 3, 12}, "holmvar_palace"},
        {24, {0, 2.0f, 6}, {0, 2, -13}, "uzgrath_lair"},
        {23, {0, 3.0f, -8}, {0, 4, 10}, "ship"},
        {11, {0, 4.0f, 6}, {12, 1, 12}, "sea_temple_oarsman"},
        {11, {0, 3.0f, 4}, {0, 2, -16}, "sea_temple_brazier"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(c.arena, [&] {
            set_camera_position(&c.pos);
            look_at_target(&c.target);
        });
        // The passes draw the arena from the new camera position and give its flames and effects
        // time to get going before the frame is grabbed.
        for (s32 i = 0; i < 40; ++i) main_loop_pass();
        std::vector<u8> rgb;
        int w = 0, h = 0;
        ASSERT_TRUE(grab_frame(c.name, &rgb, &w, &h));
        s32 clear = 0;
        for (size_t i = 0; i + 2 < rgb.size(); i += 3)
            clear += rgb[i] == bgndtest::kClear[0] && rgb[i + 1] == bgndtest::kClear[1] &&
                     rgb[i + 2] == bgndtest::kClear[2];
        // Fewer than one pixel in twenty may match the clear colour exactly; a 640 by 480 frame
        // would allow up to 15359.
        EXPECT_LT(clear, w * h / 20);
    }
}

} // namespace
