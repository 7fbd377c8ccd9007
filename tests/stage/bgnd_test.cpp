// The arena table against the catalogue and the disc's sections, arena loading through the real
// start-up and main loop, arena names and the arena light routines.
#include "stage/bgnd.h"

#include "assets/qx_catalogue.h"
#include "content/manifest.h"
#include "fight/constrain.h"
#include "frontend/fight_screens.h"
#include "platform/kit3d/RpLight.h"
#include "render/shadow.h"
#include "stage/bgnd2.h"
#include "tests/stage/BgndFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using bgndtest::BgndScreen;

// Looks the record up by name in the disc's manifest and takes the first match; 0 means that no
// member has the name.
u32 catalogued_section_id(const qx_file_info* record) {
    for (const content::manifest_container& c : content::disc_manifest())
        for (const content::manifest_member& m : c.members)
            if (m.name == record->name) return m.recipe.section_id;
    return 0;
}

// Compares addresses, not names: a table row has to point at the catalogue's own record, and a
// copy with the same name would not do.
bool in_catalogue(const qx_file_info* record) {
    for (u32 i = 0; i < qx_catalogue_num_files; ++i)
        if (qx_catalogue_files[i] == record) return true;
    return false;
}

TEST(BgndTable, EveryRowNamesWhatExists) {
    std::set<const light_def* const*> lists;
    std::set<const light_def*> records;
    for (s32 n = 0; n < NUM_BGNDS; ++n) {
        const bgnd_data& row = bgnd_table[n];
        SCOPED_TRACE(n);
        // The upper 16 bits of a model id are its section number: 0x00010005, for example, would
        // be item 5 of section 1. Collision ids are built the same way.
        const u32 section = row.model >> 16;
        if (row.section) {
            ASSERT_TRUE(in_catalogue(row.section)) << row.section->name;
            EXPECT_EQ(catalogued_section_id(row.section), section) << row.section->name;
        } else {
            EXPECT_EQ(section, 1u); // the permanent game art
        }
        if (row.collision_data) {
            // Collision data is optional, with 0 for none. When present it must come from the
            // model's own section, since the row names only one section to load.
            EXPECT_EQ(row.collision_data >> 16, section);
        }
        EXPECT_LT(row.near_clip, row.far_clip);
        EXPECT_GT(row.radius, 0.0f);
        for (const light_def* const* list : {row.bgnd_lights, row.char_lights}) {
            if (!list) continue;
            lists.insert(list);
            // Light lists are arrays of pointers ended by null, and a row may have no list at all.
            // The sets count a list or record once however many rows share it, so the totals below
            // are of distinct addresses.
            for (const light_def* const* r = list; *r; ++r) {
                records.insert(*r);
                EXPECT_TRUE((*r)->type == LIGHT_AMBIENT || (*r)->type == LIGHT_DIRECTIONAL ||
                            (*r)->type == LIGHT_POINT);
            }
        }
        // Names: all five languages or none.
        const bool named = row.names[0] != nullptr;
        // The first name decides for the whole row, so a partly translated row fails here.
        for (const char* name : row.names) EXPECT_EQ(name != nullptr, named);
        EXPECT_EQ(row.obstacles != nullptr, row.obstacle_callback != nullptr);
        for (const bgnd_obstacle* o = row.obstacles; o && o->part_id; ++o) {
            EXPECT_GT(o->radius, 0.0f);
            // The obstacle's far edge must stay inside the arena: one at (3, 4) with radius 1
            // reaches 5 + 1 = 6 from the centre, which needs an arena radius above 6.
            EXPECT_LT(std::hypot(o->x, o->z) + o->radius, row.radius);
        }
    }
    EXPECT_EQ(lists.size(), 37u);
    // 80 records, one of them (the ladder's ambient light) listed twice.
    EXPECT_EQ(records.size() + 1, 80u);
}

// The list ends at -1. The ids allowed are 0 to 15, 23 and 24, 18 in all, and 17 distinct ones are
// expected, so exactly one allowed arena stays out of the rotation. Adding an arena or dropping
// one means changing the count here.
TEST(BgndTable, RotationNamesFightingArenasOnce) {
    std::set<s32> seen;
    const s32* n = bgnd_cycle_tbl;
    for (; *n != -1; ++n) {
        EXPECT_TRUE(seen.insert(*n).second) << *n;
        EXPECT_TRUE((*n >= 0 && *n <= 15) || *n == 23 || *n == 24) << *n;
    }
    EXPECT_EQ(seen.size(), 17u);
}

TEST(BgndTable, NamesByLanguageWithEnglishForAnyOther) {
    const s32 rung = ladder_get_current_bgnd();
    ASSERT_GE(rung, 0);
    ASSERT_LT(rung, NUM_BGNDS);
    const bgnd_data& row = bgnd_table[rung];
    // Languages 0 to 4 index the names directly; 7 stands for a setting out of range, which must
    // fall back to index 0 and not read past the five names.
    for (u32 language : {0u, 1u, 2u, 3u, 4u, 7u}) {
        language_setting = language;
        EXPECT_STREQ(get_bgnd_name(), row.names[language < 5 ? language : 0]) << language;
    }
    language_setting = 0;
    EXPECT_STREQ(bgnd_table[0].names[2], "S\xC4UREBAD");
    EXPECT_STREQ(bgnd_table[4].names[3], "AR\xC8NE AUX TAMBOURS");
    EXPECT_STREQ(bgnd_table[6].names[2], "DESPIRU-TEMPEL"); // the product's text as it stands
}

TEST(BgndTable, ObstacleTerminatorIsNeverStoodUp) {
    // Cleared first, so that the ones found afterwards were set by the call. The array holds six
    // obstacles and then the terminator at index 6, whose live field must stay 0.
    for (bgnd_obstacle* o = ice_spire_data; o->part_id; ++o) o->live = 0;
    bgnd_obstacle& end = ice_spire_data[6];
    ASSERT_EQ(end.part_id, 0u);
    initialize_bgnd_collisions(&bgnd_table[6]);
    for (const bgnd_obstacle* o = ice_spire_data; o->part_id; ++o) EXPECT_EQ(o->live, 1u);
    EXPECT_EQ(end.live, 0u);
    EXPECT_EQ(arena_obstacles, ice_spire_data);
    EXPECT_EQ(arena_obstacle_cb, ice_spire_collision);
}

// Calls each callback with the same part and offset, so the last argument alone decides between 0
// and 1.
TEST(BgndTable, ObstacleCallbacksBreakOnlyWithTheBreakFlag) {
    const RwV3d offset = {0, 0, 0};
    for (bgnd_obstacle_callback cb :
         {ice_spire_collision, lost_tomb_statue_collision, uzgrath_lair_break_column}) {
        EXPECT_EQ(cb(0x32, &offset, 0), 0);
        EXPECT_EQ(cb(0x32, &offset, 1), 1);
    }
}

class BgndLoad : public BgndScreen {};

// What one load left in the globals, copied at once because a later load overwrites them. A
// light_mask of 0xFFFFFFFF means that there was no arena object to ask.
struct LoadResult {
    const bgnd_data* row = nullptr;
    qxobj* obj = nullptr;
    u32 light_mask = 0;
    u32 bytes_read = 0;
};

// The bytes read are the growth of the running total across the call, so 0 means the load was
// served from sections already in memory.
LoadResult load(s32 n) {
    LoadResult r;
    const u32 before = size_files_loaded;
    load_background(n);
    r.row = bgnd_table_global;
    r.obj = bgnd_obj;
    r.light_mask = bgnd_obj ? bgnd_obj->light_mask : 0xFFFFFFFF;
    r.bytes_read = size_files_loaded - before;
    return r;
}

TEST_F(BgndLoad, StrengthTestFlagLoadsItsOwnArena) {
    LoadResult r;
    // With this flag set, the requested arena 3 is ignored: both the row and the section in the
    // slot must be those of the strength test.
    hagvorn_game = 1;
    run_top([&] { r = load(3); });
    EXPECT_EQ(r.row, &bgnd_table[STRENGTH_TEST_BGND]);
    EXPECT_EQ(section_slots[BGND_SECTION_SLOT].file, bgnd_table[16].section);
    EXPECT_NE(r.obj, nullptr);
}

TEST_F(BgndLoad, SectionAlreadyInItsSlotIsNotReadAgain) {
    struct Case {
        u32 mode;
        s32 arena;
    } cases[] = {{2, 20}, {0, 22}, {1, 5}};  // the drum arena reads its animations at every load
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arena);
        set_mode_of_play(c.mode);
        LoadResult first, second;
        run_top([&] { first = load(c.arena); });
        // The section stays in its slot between the two runs, so the second load reads nothing yet
        // still makes an arena object.
        run_top([&] { second = load(c.arena); });
        EXPECT_GT(first.bytes_read, 0u);
        EXPECT_EQ(second.bytes_read, 0u);
        EXPECT_NE(second.obj, nullptr);
        EXPECT_EQ(section_slots[BGND_SECTION_SLOT].file, bgnd_table[c.arena].section);
        // Empties the slot, so that the next case's first load has to read from the disc.
        unload_section(BGND_SECTION_SLOT);
    }
}

// In mode 2 a load of a different arena replaces the section in the slot.
// MissingModelLeavesNoObjectAndSetsUpTheRest shows the other outcome, where the section already
// there stays and the new arena gets no model.
TEST_F(BgndLoad, QuestKeepsAnotherSectionOutOfSlot14ByReplacingIt) {
    set_mode_of_play(2);
    LoadResult r;
    run_top([&] { load(22); });
    run_top([&] { r = load(20); });
    EXPECT_EQ(section_slots[BGND_SECTION_SLOT].file, bgnd_table[20].section);
    EXPECT_NE(r.obj, nullptr);
}

TEST_F(BgndLoad, VaultReadsItsLanguageVariantIntoSlot17) {
    set_mode_of_play(3);
    language_setting = 2;
    LoadResult r;
    run_top([&] { r = load(19); });
    // The vault's section has no language variants on the disc: it reads itself.
    EXPECT_EQ(section_slots[VAULT_SECTION_SLOT].file, bgnd_table[19].section);
    // In this mode the vault goes to its own slot, and the ordinary arena slot must stay empty.
    EXPECT_EQ(section_slots[BGND_SECTION_SLOT].file, nullptr);
    EXPECT_NE(r.obj, nullptr);
}

TEST_F(BgndLoad, LadderTakesItsModelFromTheGameArt) {
    LoadResult r;
    run_top([&] { r = load(8); });
    EXPECT_EQ(r.bytes_read, 0u);
    ASSERT_NE(r.obj, nullptr);
    EXPECT_EQ(r.light_mask, 9u);
    EXPECT_EQ(section_slots[BGND_SECTION_SLOT].file, nullptr);
}

// A load without a model still sets the row, radius, shadow strength, flags and obstacles, so code
// that runs after a load cannot take a valid row as proof that bgnd_obj exists.
TEST_F(BgndLoad, MissingModelLeavesNoObjectAndSetsUpTheRest) {
    LoadResult r;
    run_top([&] {
        load(22); // the studio stays in slot 14, so the drum arena's section cannot be read
        r = load(4);
    });
    EXPECT_EQ(r.obj, nullptr);
    EXPECT_EQ(r.row, &bgnd_table[4]);
    EXPECT_FLOAT_EQ(arena_radius, 12.3f);
    EXPECT_FLOAT_EQ(ShadowStrength, 0.8f);
    EXPECT_EQ(bgnd_flags, 0x1u);
    EXPECT_EQ(arena_obstacles, nullptr);
}

TEST_F(BgndLoad, ClipPlanesComeFromTheRowOnlyWithACamera) {
    f32 with_near = 0, with_far = 0, without_near = 0, without_far = 0;
    run_top([&] {
        load(9);
        with_near = RwCameraGetNearClipPlane(Camera);
        with_far = RwCameraGetFarClipPlane(Camera);
        RwCamera* kept = Camera;
        // Values unlike the row's 0.2 and 122, so a load that wrote the clip planes without a
        // camera would show. Camera is put back before the planes are read.
        RwCameraSetNearClipPlane(kept, 1.5f);
        RwCameraSetFarClipPlane(kept, 77.0f);
        Camera = nullptr;
        load(9);
        Camera = kept;
        without_near = RwCameraGetNearClipPlane(Camera);
        without_far = RwCameraGetFarClipPlane(Camera);
    });
    EXPECT_FLOAT_EQ(with_near, 0.2f);
    EXPECT_FLOAT_EQ(with_far, 122.0f);
    EXPECT_FLOAT_EQ(without_near, 1.5f);
    EXPECT_FLOAT_EQ(without_far, 77.0f);
}

TEST_F(BgndLoad, LightMaskAndShadowsFollowTheRow) {
    struct Case {
        s32 arena;
        u32 mask;
    // The dragonfly's start function takes the arena object out of every light list.
    } cases[] = {{2, 9}, {3, 0}, {10, 9}, {5, 0}, {6, 0}, {9, 0}, {14, 0}, {22, 0}, {23, 0}};
    for (const Case& c : cases) {
        LoadResult r;
        run_top([&] { r = load(c.arena); });
        ASSERT_NE(r.obj, nullptr) << c.arena;
        EXPECT_EQ(r.light_mask, c.mask) << c.arena;
        // A section left in the slot could keep the next arena's from being read, which would
        // leave that case without an object.
        unload_section(BGND_SECTION_SLOT);
    }
    for (s32 arena : {8, 19, 21}) {
        run_top([&] { load(arena); });
        EXPECT_EQ(bgnd_flags, 0u) << arena;
        EXPECT_EQ(ShadowStrength, 0.0f) << arena;
        unload_section(BGND_SECTION_SLOT);
    }
}

// Light routines.
class BgndLights : public BgndScreen {
  protected:
    static qxproc* light_proc() { return find_qxproc_pid(PID_LIGHT); }
    // Null once the light's process has ended. The cast holds only for a process found under
    // PID_LIGHT, whose data is a qxpdata_light.
    static qxpdata_light* light_data() {
        qxproc* p = light_proc();
        return p ? reinterpret_cast<qxpdata_light*>(pdata_of_proc(p)) : nullptr;
    }
};

TEST_F(BgndLights, TrackingLightKeepsItsBearingToTheCamera) {
    qxobj* carrier = nullptr;
    qxobj* cam = nullptr;
    run_top([&] {
        bgndtest::drop_camera_object();
        carrier = load_light(default_lights[1], &plyr_light_list, nullptr);
    });
    ASSERT_NE(carrier, nullptr);
    // No camera object: the routine waits without turning the light.
    EXPECT_FLOAT_EQ(carrier->ang.y, default_lights[1]->angles.y);
    ASSERT_NE(light_proc(), nullptr);
    cam = bgndtest::make_camera_object({0, 2, -8}, {0, 1.0f, 0});
    main_loop_pass();
    // The yaw is the camera's, less half a turn, plus the record's own: camera yaw 1.0 gives about
    // -2.1416 plus the record's angle, and 2.0 gives about -1.1416 plus it. The camera's pitch of
    // 0.3 below must leave the light's pitch alone.
    EXPECT_NEAR(carrier->ang.y, 1.0f - 3.1415927f + default_lights[1]->angles.y, 1e-5f);
    cam->ang = {0.3f, 2.0f, 0};
    main_loop_pass();
    EXPECT_NEAR(carrier->ang.y, 2.0f - 3.1415927f + default_lights[1]->angles.y, 1e-5f);
    EXPECT_NEAR(carrier->ang.x, default_lights[1]->angles.x, 1e-5f);
}

TEST_F(BgndLights, TrackingBothAnglesAddsTheirOffsets) {
    qxobj* carrier = nullptr;
    run_top([&] {
        bgndtest::make_camera_object({0, 2, -8}, {0.2f, 1.0f, 0});
        carrier = load_light(holmnvar_bgnd_lights[1], &bgnd_light_list, nullptr);
    });
    ASSERT_NE(carrier, nullptr);
    // This routine follows pitch as well and takes no half turn off: 0.2 + 0.81 = 1.01 and 1.0 +
    // 1.57 = 2.57.
    EXPECT_NEAR(carrier->ang.x, 0.2f + 0.81f, 1e-5f);
    EXPECT_NEAR(carrier->ang.y, 1.0f + 1.57f, 1e-5f);
}

TEST_F(BgndLights, LightWhoseObjectIsGoneEndsAtOnce) {
    bool ended = false;
    run_top([&] {
        qxobj* carrier = load_light(default_lights[1], &plyr_light_list, nullptr);
        // The carrier goes right after the load, so the routine has to notice the loss and end its
        // process instead of turning an object that is gone.
        qxhdr_destroy(&carrier->header);
    });
    ended = light_proc() == nullptr;
    EXPECT_TRUE(ended);
}

TEST_F(BgndLights, OscillatorSwingsGreenBetweenHalfAndFull) {
    std::vector<f32> greens;
    run_top([&] { load_light(yrvan_palace_plyr_lights[0], &plyr_light_list, nullptr); }, 0);
    ASSERT_NE(light_data(), nullptr);
    RpLight* light = light_data()->light;
    // Down takes 0.5 / 0.005 = 100 steps and up another 100, so 260 passes cover a full swing and
    // the start of the next descent, which the check after the high point needs.
    for (s32 i = 0; i < 260; ++i) {
        main_loop_pass();
        greens.push_back(RpLightGetColor(light)->green);
    }
    // From the record's 1.0 down to 0.5 in steps of 0.005, then back up to 1.0.
    EXPECT_LT(greens.front(), 1.0f);
    EXPECT_GE(greens.front(), 0.985f);
    const auto low = std::min_element(greens.begin(), greens.end());
    // Exact comparison here and for 1.0 below: the swing must land on its ends and not merely come
    // near them through accumulated rounding.
    EXPECT_EQ(*low, 0.5f);
    EXPECT_TRUE(std::is_sorted(greens.begin(), low, std::greater<f32>()));
    const auto high = std::find(low, greens.end(), 1.0f);
    ASSERT_NE(high, greens.end());
    EXPECT_TRUE(std::is_sorted(low, high + 1));
    EXPECT_LT(*(high + 1), 1.0f);
    EXPECT_FLOAT_EQ(RpLightGetColor(light)->red, 0.5f);
}

TEST_F(BgndLights, PortalLightsPublishThemselvesAndEnd) {
    qxobj* carrier = nullptr;
    qxobj* char_carrier = nullptr;
    run_top([&] {
        carrier = load_light(portal_bgnd_lights[0], &bgnd_light_list, nullptr);
        char_carrier = load_light(portal_char_lights[0], &plyr_light_list, nullptr);
    });
    // Each routine stores its light and a reference to its carrier in globals, then ends. The two
    // lights must use separate globals, or the second load would overwrite the first.
    ASSERT_NE(portal_direct_light_ptr, nullptr);
    ASSERT_NE(portal_char_direct_light_ptr, nullptr);
    EXPECT_NE(portal_direct_light_ptr, portal_char_direct_light_ptr);
    EXPECT_EQ(qxitem_get(&portal_direct_light_obj_item), &carrier->header);
    EXPECT_EQ(qxitem_get(&portal_char_direct_light_obj_item), &char_carrier->header);
    EXPECT_EQ(light_proc(), nullptr);
}

TEST_F(BgndLights, SkyAmbientLightIsKeptForTheSkyPass) {
    qxobj* carrier = nullptr;
    run_top([&] { carrier = load_light(yrvanentrance_bgnd_lights[1], &bgnd_light_list, nullptr); });
    ASSERT_NE(carrier, nullptr);
    EXPECT_EQ(yrvanent_bgnd_amb_light, carrier);
    // The pointer belongs to one arena's lights, so loading another arena must clear it.
    run_top([&] { load(22); });
    EXPECT_EQ(yrvanent_bgnd_amb_light, nullptr); // cleared by the next load
}

} // namespace
