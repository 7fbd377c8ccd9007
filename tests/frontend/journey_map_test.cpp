// The quest map: the groups of map scripts a visit loads, the regions' weather and names, the
// nodes with their markers and numbers, the limits of the tables, and headless runs of the
// screen (the first visit's flight, a later visit's flight between nodes, a retry).
#include "frontend/journey_map.h"
#include "frontend/textwindow.h"

#include "content/cmo_asm.h"
#include "effects/yzu_weather.h"
#include "fight/game.h"
#include "frontend/journey_mode.h"
#include "frontend/pselect.h"
#include "kernel/main.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "kernel/qx_sobj.h"
#include "persist/plyrprofile.h"
#include "pfx/particle.h"
#include "pfx/qx_particle.h"
#include "platform/pad/PadHost.h"
#include "rig/plyr.h"
#include "stage/bgnd.h"
#include "stage/cam.h"
#include "tests/kernel/MainFixture.h"
#include "tests/support/FrameGrab.h"
#include "tests/support/MainPasses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using maintest::run;
using maintest::run_until;
using maintest::top_routine;

// The count comes from walking the object's clone list, so a test can take it before and after a
// call and read the difference as what that call drew. A null object counts as 0.
s32 clones_of(qxobj* o) {
    s32 n = 0;
    for (qxptr* p = o ? first_qxptr(&o->sobj_list) : nullptr; p; p = next_qxptr(p)) ++n;
    return n;
}

// The handle is resolved anew at each call, because a visit replaces the tile set and a kept
// pointer could then be stale.
qxobj* tile() {
    return reinterpret_cast<qxobj*>(qxitem_get(&current_tileset));
}

class QuestMap : public maintest::MainStartupOnce {
  protected:
    void SetUp() override {
        MainStartupOnce::SetUp();
        // The screen tests wait for game state 9 and for a non-empty completed string. Both are
        // cleared here so that an earlier test's values cannot end those waits at once.
        set_game_state(0);
        completed_string[0] = 0;
        mode_of_play = MODE_QUEST;
        journey_data = {};
        init_journey_data();
        set_profile_to_default(&p1_profile);
        p1_profile_status = 1;
        p2_profile_status = 0;
        p1_state = 3;
        p2_state = 0;
        p1_char = p2_char = JOURNEY_NO_FIGHTER;
    }
    void TearDown() override {
        cleanup_journey_mode();
        journey_data = {};
        p1_profile_status = 0;
        mode_of_play = 0;
        // The jump puts the idle routine in place of whatever screen a test left running, and the
        // passes after it let the change take hold before the next test.
        gamelogic_jump(0, p_idle);
        run(2);
    }
    // The map as a visit at this trial finds it.
    static void visit(s32 current, s32 first) {
        // One test calls this several times in a row, so the previous visit's map is taken down
        // before the next is loaded. The trials done are the ones before the current trial: 7
        // gives 6.
        cleanup_journey_mode();
        journey_data.current_trial = current;
        journey_data.trials_done = current - 1;
        journey_data.first_visit = first;
        load_journey_map();
    }
    static void node(s32 trial, s32 marker = 10) {
        // One point serves for all four places, since the tests using this helper look at storage,
        // visibility and clone counts and not at positions.
        const RwV3d p = {0.0f, -930.0f, 100.0f};
        add_journey_trial_node(trial, marker, 0, &p, &p, &p, &p, 2);
    }
};

TEST_F(QuestMap, AVisitLoadsItsGroupAndOnLaterVisitsTheNext) {
    // Trials go in groups of five, and the map starts at the first of the group: trial 7 gives 6.
    // A first visit loads that group alone, a later one also the group after it.
    const struct {
        s32 current, first, map_first, tiles;
    } cases[] = {{1, 1, 1, 1}, {2, 0, 1, 2}, {7, 0, 6, 2}, {7, 1, 6, 1}};
    for (const auto& c : cases) {
        visit(c.current, c.first);
        SCOPED_TRACE(c.current);
        EXPECT_EQ(journey_data.map_first_trial, c.map_first);
        EXPECT_EQ(journey_data.tilesets_loaded, c.tiles) << "one script on a first visit";
        // Each tile brings five nodes. At trial 7 on a later visit two tiles give nodes 6 to 15,
        // so 16 is the first that must be missing.
        for (s32 t = c.map_first; t < c.map_first + 5 * c.tiles; ++t)
            EXPECT_NE(journey_map_node_of(t), nullptr) << "trial " << t;
        EXPECT_EQ(journey_map_node_of(c.map_first + 5 * c.tiles), nullptr);
        EXPECT_GT(std::strlen(journey_data.region_name), 0u);
    }
}

TEST_F(QuestMap, TheSecondRegionsWeatherAppliesOnlyWhenItHoldsTheCurrentTrial) {
    const struct {
        s32 current, tiles;
        bool applies;
    } cases[] = {{6, 2, true}, {11, 2, true}, {7, 2, false}, {7, 1, true}, {1, 1, true}, {6, 1, false}};
    // Trials 6 and 11 open a group of five, and with two tiles loaded the second one's weather
    // counts for them. Trial 7 lies inside its group, so the second tile's weather is refused
    // there and a single tile's is taken.
    for (const auto& c : cases) {
        journey_data.current_trial = c.current;
        journey_data.tilesets_loaded = c.tiles;
        // The weather and the snow process are cleared before each case, or a case that applied
        // them would make the next look as if it had too.
        map_weather = 0;
        destroy_qxprocs_pid(PID_WEATHER_SNOW);
        journey_set_weather_effect(2);
        journey_set_region_name("THE HIGH PASS");
        EXPECT_EQ(map_weather == 2, c.applies) << c.current << " " << c.tiles;
        EXPECT_EQ(find_qxproc_pid(PID_WEATHER_SNOW) != nullptr, c.applies) << "the snow falls";
        destroy_qxprocs_pid(PID_WEATHER_SNOW);
        journey_data.region_name[0] = 0;
    }
}

TEST_F(QuestMap, NodesOutOfViewAreStoredButHiddenAndLaterObjectsHideToo) {
    visit(1, 1);
    // The map is loaded for trial 1 and the current trial then moved to 3, so the nodes added
    // below are judged around 3: nodes 2, 3 and 6 show, 1 and 7 do not.
    journey_data.current_trial = 3;
    journey_data.trials_done = 2;
    qxobj* t = tile();
    ASSERT_NE(t, nullptr);
    const struct {
        s32 trial;
        bool shown;
    } cases[] = {{1, false}, {2, true}, {3, true}, {6, true}, {7, false}};
    // Nodes 6 and 7 belong to the second group of a map that starts at 1, so two tiles are
    // declared loaded before those nodes are added.
    journey_data.tilesets_loaded = 2;
    for (const auto& c : cases) {
        const s32 before = clones_of(t);
        node(c.trial);
        EXPECT_NE(journey_map_node_of(c.trial), nullptr) << c.trial << " stored";
        EXPECT_EQ(object_in_view, c.shown ? 1 : 0) << c.trial;
        // The call names no trial. Whether the object is drawn follows from object_in_view as the
        // node before it left it, so a script's order of calls matters: a shown node gives two
        // clones, a hidden one none.
        add_journey_map_object(20, 0, 0.0f, -930.0f, 50.0f);
        EXPECT_EQ(clones_of(t) - before, c.shown ? 2 : 0) << c.trial << ": marker and object";
    }
}

TEST_F(QuestMap, ATrialNumberDrawsOneNumeralPerDigitFromTheLast) {
    journey_data.current_trial = 12;
    journey_data.trials_done = 11;
    init_journey_mode();
    ASSERT_NE(trial_number_effect, nullptr);
    pfx_instance* inst = &trial_number_effect->instance;
    // New particles are appended after the live ones, so the count before the call is the index of
    // the first numeral.
    const s32 first = inst->live_count;
    const RwV3d p = {100.0f, -800.0f, 500.0f};
    add_journey_trial_node(12, 10, 0, &p, &p, &p, &p, 2);
    ASSERT_EQ(inst->live_count - first, 2);
    // Positions are stepped through with the size of the position field's structure, the ages
    // below with the instance's own property stride. The two must not be mixed.
    const s32 stride = pfx_get_struct_size(inst, PFXRF_POSITION);
    const f32* a = pfx_f32_at(pfx_get_field(inst, -2, PFXRF_POSITION), stride, first);
    const f32* b = pfx_f32_at(pfx_get_field(inst, -2, PFXRF_POSITION), stride, first + 1);
    EXPECT_EQ(a[0], 100.0f);
    // For trial 12 the 2 is placed at the node's x of 100 and the 1 follows 42 units further, at
    // 142.
    EXPECT_EQ(b[0], 142.0f);
    const u8* age = pfx_get_field(inst, -2, PFXPP_AGE);
    // The age field carries 48 plus the digit, so the numerals of 12 read 50 and then 49.
    EXPECT_EQ(*pfx_f32_at(const_cast<u8*>(age), inst->prop_stride, first), 48.0f + 2.0f) << "\"2\" first";
    EXPECT_EQ(*pfx_f32_at(const_cast<u8*>(age), inst->prop_stride, first + 1), 48.0f + 1.0f);
}

TEST_F(QuestMap, TheTablesLimitsHold) {
    visit(1, 1);
    // The visit has loaded one tile already. The first three of these calls bring the count to
    // four and the last two change nothing; the same two tile sets are repeated, and each repeat
    // takes a place of its own.
    for (s32 i = 0; i < 5; ++i) journey_load_tileset(i % 2);
    EXPECT_EQ(journey_data.tilesets_loaded, 4) << "a fifth tile is ignored";
    // Four tiles pass indices up to 19: only the table's ten are nodes.
    node(10);
    node(11);
    EXPECT_NE(journey_map_node_of(10), nullptr);
    EXPECT_EQ(journey_map_node_of(11), nullptr) << "node 10 refused";
    // With one tile and trial 1 the region is the current one, so the name is accepted and the
    // check below is about its length alone.
    journey_data.tilesets_loaded = 1;
    journey_data.current_trial = 1;
    journey_set_region_name("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789WXYZ");
    // Of the 40 characters given, 31 are kept and the text still ends in its terminator.
    EXPECT_EQ(std::string(journey_data.region_name), "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234");
}

TEST_F(QuestMap, BadScriptValuesAreSkipped) {
    visit(1, 1);
    const s32 tiles = journey_data.tilesets_loaded;
    for (s32 bad : {-1, 11, 99}) journey_load_tileset(bad);
    EXPECT_EQ(journey_data.tilesets_loaded, tiles);
    // The weather starts from a valid value other than zero, so both a write of the bad number and
    // a fall back to 0 would show.
    map_weather = 1;
    for (s32 bad : {-1, 4}) journey_set_weather_effect(bad);
    EXPECT_EQ(map_weather, 1);
    const s32 before = clones_of(tile());
    node(3, 77);
    EXPECT_EQ(clones_of(tile()), before) << "a marker the tile lacks";
    EXPECT_NE(journey_map_node_of(3), nullptr) << "the node itself is kept";
}

TEST(QuestMapTune, TheTuneFollowsTheTrial) {
    // The tunes repeat every nine trials from 1190. Trial 9 gives 1190 + 8 = 1198 and trial 10
    // starts again; for 218, 217 leaves a remainder of 1 after division by nine, hence 1191.
    const struct {
        s32 trial, tune;
    } cases[] = {{1, 1190}, {9, 1198}, {10, 1190}, {218, 1191}};
    for (const auto& c : cases) {
        journey_data.current_trial = c.trial;
        EXPECT_EQ(journey_get_background_tune(), c.tune) << c.trial;
    }
    journey_data = {};
}

// ---- the screen, headless ----

class QuestMapScreen : public QuestMap {
  protected:
    void SetUp() override {
        QuestMap::SetUp();
        // A window still up when the last test ended died with its screen.
        text_pdata = nullptr;
        // A briefing that waits for its answer keeps the map on screen.
        std::string error;
        ASSERT_TRUE(cmo_asm::assemble(".function brief b\nb: _journey_show_text_window 0xFFFFFFFF "
                                      "0.2 0.3 0.6 \"Walk the old road.\" 1\nend\n",
                                      &image_, &error))
            << error;
        // Only a pointer into the fixture's vector is handed over, so the vector must keep its
        // bytes unchanged while the screen runs.
        journey_trial_image = image_.data();
        journey_trial_image_size = u32(image_.size());
    }
    void TearDown() override {
        // The pointer is withdrawn first, since the base tear-down still runs passes and the
        // vector dies with the fixture.
        journey_trial_image = nullptr;
        journey_trial_image_size = 0;
        QuestMap::TearDown();
    }
    std::vector<u8> image_;
    // The number is the count of training trials done, which decides the visit: 0 is a first
    // visit, 3 leads to node 4 and 6 to node 7.
    void progress(s32 training) {
        set_profile_to_default(&p1_profile);
        std::strcpy(p1_profile.name, "TESSA");
        p1_profile.quest_training = u8(training);
    }
    // The tests ignore the answer, so a frame that cannot be grabbed fails none of them.
    static bool dump(const std::string& name) {
        std::vector<u8> rgb;
        int w = 0, h = 0;
        return grab_frame(name, &rgb, &w, &h);
    }
    static qxobj* monk() { return reinterpret_cast<qxobj*>(qxitem_get(&monk_item)); }
    static bool on_map() { return game_state == 9; }
};

TEST_F(QuestMapScreen, AFirstVisitFliesInThenTheMonkWalksToNodeOne) {
    progress(0);
    gamelogic_jump(0, p_init_journey_mode);
    ASSERT_TRUE(run_until(on_map, 600));
    EXPECT_EQ(journey_data.first_visit, 1);
    EXPECT_NE(bgnd_sky_obj, nullptr) << "the storm sky";
    run(200);
    dump("journey_intro_flight");
    EXPECT_EQ(camera_is_at_destination(), 0u) << "still flying";
    EXPECT_NE(find_qxproc_pid(PID_JOURNEY_SCENE), nullptr) << "lightning and the boat";
    EXPECT_NE(find_qxproc_pid(PID_JOURNEY_THUNDER), nullptr);
    // The camera was still under way after 200 passes, so its arrival within 30 passes of this
    // press comes from the press.
    ASSERT_TRUE(pad_test_set_script("0 0 A\n0 1 -\n1 0 -\n"));
    ASSERT_TRUE(run_until([] { return camera_is_at_destination() != 0; }, 30)) << "A skips";
    ASSERT_TRUE(run_until([] { return completed_string[0] != 0; }, 60));
    EXPECT_STREQ(completed_string, "MISSION 1/8");
    const journey_map_node* n = journey_map_node_of(1);
    ASSERT_TRUE(n && monk());
    run(10);
    ASSERT_NE(monk(), nullptr);
    // The walk runs towards greater z, so ten passes after the texts he must be more than a unit
    // past his start.
    EXPECT_GT(monk()->pos.z, n->monk_start.z + 1.0f) << "walking";
    dump("journey_first_node");
    // The skipping press is not the briefing's answer.
    ASSERT_TRUE(run_until([] { return text_pdata != nullptr; }, 120));
    run(180);
    EXPECT_NE(text_pdata, nullptr) << "the briefing closed by itself";
    dump("journey_first_briefing");
}

TEST_F(QuestMapScreen, AfterTheWholeFlightTheMonkStopsOnHisMark) {
    progress(0);
    gamelogic_jump(0, p_init_journey_mode);
    ASSERT_TRUE(run_until(on_map, 600));
    // The camera stands at its start before the flight's destination is set: the briefing, up
    // once the camera has arrived, marks the flight's end.
    ASSERT_TRUE(run_until([] { return text_pdata != nullptr; }, 2400));
    EXPECT_NE(camera_is_at_destination(), 0u);
    const journey_map_node* n = journey_map_node_of(1);
    ASSERT_TRUE(n && monk());
    // The lambda given to run_until captures nothing, and a static can be read from it without a
    // capture.
    static f32 mark;
    mark = n->monk_start.z + JOURNEY_MONK_STEP * f32(n->walk_steps);
    // The wait also ends when the monk is gone, which keeps the lambda from reading a null object
    // and leaves the assertion below to report it.
    ASSERT_TRUE(run_until([] { return !monk() || std::fabs(monk()->pos.z - mark) < 2.0f; }, 420));
    ASSERT_NE(monk(), nullptr) << "on his mark while the map is up";
    EXPECT_NEAR(monk()->pos.z, mark, 2.0f);
    // The briefing waits for its answer however long it is up.
    run(120);
    EXPECT_NE(text_pdata, nullptr) << "the briefing closed by itself";
    EXPECT_EQ(game_state, 9u);
}

TEST_F(QuestMapScreen, ALaterVisitFliesFromTheLastNodeToTheNext) {
    progress(6);
    // With result 0 the visit moves on from node 6 to node 7. The retry test sets 2 instead and
    // finds the monk already at his stop.
    journey_data.trial_result = 0;
    gamelogic_jump(0, p_init_journey_mode);
    ASSERT_TRUE(run_until(on_map, 600));
    EXPECT_EQ(journey_data.first_visit, 0);
    EXPECT_EQ(journey_data.map_first_trial, 6);
    EXPECT_EQ(journey_data.tilesets_loaded, 2) << "the second region built";
    const journey_map_node* from = journey_map_node_of(6);
    const journey_map_node* to = journey_map_node_of(7);
    ASSERT_TRUE(from && to);
    run(6);
    ASSERT_NE(camera_obj, nullptr);
    EXPECT_NEAR(camera_obj->pos.z, from->camera_place.z, 20.0f) << "starts back at node 6";
    // The texts are awaited before the camera, because the camera also counts as arrived while it
    // stands at its start with no destination set.
    ASSERT_TRUE(run_until([] { return completed_string[0] != 0; }, 120)) << "the texts";
    ASSERT_TRUE(run_until([] { return camera_is_at_destination() != 0; }, 900));
    EXPECT_NEAR(camera_obj->pos.z, to->camera_place.z, 20.0f);
    EXPECT_STREQ(completed_string, "MISSION 7/8");
    run(30);
    dump("journey_node_7");
}

TEST_F(QuestMapScreen, ARetryPutsTheMonkOnHisStopAtOnce) {
    progress(3);
    journey_data.trial_result = 2;
    gamelogic_jump(0, p_init_journey_mode);
    ASSERT_TRUE(run_until(on_map, 600));
    run(3);
    const journey_map_node* n = journey_map_node_of(4);
    ASSERT_TRUE(n && monk());
    // The mark is the one a walk would end on, the start plus one step length per walk step, but
    // here he must be there within three passes.
    EXPECT_NEAR(monk()->pos.z, n->monk_start.z + JOURNEY_MONK_STEP * f32(n->walk_steps), 1.0f);
}

} // namespace
