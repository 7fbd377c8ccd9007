/*
 * Drives the controller code from small text scripts: scanning pads into switch words, assigning
 * ports to players, the controller-removed screen, rumble, the processes started by presses, and
 * the press logs. A scan fills the current, previous and change words; a new press is logged and
 * started as a process, which jumps to the handler for the current game state. The fixture's
 * frame() keeps the order of one main-loop pass, and the process trace shows which routine ran at
 * which tick. The controller state is held in globals, so it is put back before and after every
 * test, and several tests that loop over cases call TearDown() and SetUp() themselves.
 */
#include "tests/support/GameArt.h"
#include "tests/support/GameHeaps.h"
#include "kernel/switch.h"

#include "fight/game.h"
#include "fight/fight_banners.h"
#include "fight/joy.h"
#include "fight/joy_attack.h"
#include "frontend/attract.h"
#include "frontend/controller.h"
#include "frontend/ending.h"
#include "frontend/hagvornek.h"
#include "frontend/journey_mode.h"
#include "frontend/lirvaskek.h"
#include "frontend/menu.h"
#include "frontend/modeselect.h"
#include "frontend/pselect.h"
#include "kernel/jqMemHeap.h"
#include "kernel/main.h"
#include "persist/mcardmsg.h"
#include "platform/os/OSArena.h"
#include "platform/pad/PAD.h"
#include "platform/pad/PadHost.h"
#include "render/display.h"
#include "render/fonts.h"
#include "render/image.h"
#include "sound/sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Registers names for the process trace once per program run. A routine without a name shows up as
// "?" in the trace lines, so a handler that a test compares by name needs an entry here or a call
// of its own.
void name_routines() {
    static bool named = false;
    if (named) return;
    named = true;
    const std::pair<qxproc_code, const char*> names[] = {
        {pad_l2_proc, "pad_l2_proc"},
        {pad_r2_proc, "pad_r2_proc"},
        {pad_l1_proc, "pad_l1_proc"},
        {pad_r1_proc, "pad_r1_proc"},
        {pad_rup_proc, "pad_rup_proc"},
        {pad_rrt_proc, "pad_rrt_proc"},
        {pad_rdn_proc, "pad_rdn_proc"},
        {pad_rlt_proc, "pad_rlt_proc"},
        {pad_select_proc, "pad_select_proc"},
        {pad_start_proc, "pad_start_proc"},
        {pad_lup_proc, "pad_lup_proc"},
        {pad_ldn_proc, "pad_ldn_proc"},
        {suicide, "suicide"},
        {switch_proc_attack_1, "switch_proc_attack_1"},
        {switch_proc_attack_3, "switch_proc_attack_3"},
        {switch_proc_up, "switch_proc_up"},
        {p_join_in, "p_join_in"},
        {p_atm_rdn_button, "p_atm_rdn_button"},
        {p_atm_start_button, "p_atm_start_button"},
        {p_psel_lup_button, "p_psel_lup_button"},
        {p_pselect_start, "p_pselect_start"},
        {p_modeselect_l1_button, "p_modeselect_l1_button"},
        {hagvorn_increase, "hagvorn_increase"},
        {p_cnt_setup_start_button, "p_cnt_setup_start_button"},
        {p_do_controller_removed, "p_do_controller_removed"},
        {p_rumble_controller, "p_rumble_controller"},
        {p_switch_log_fadeoff, "p_switch_log_fadeoff"},
    };
    for (auto& [code, name] : names)
        qxproc_trace_name(code, name);
}

// Everything the controller code keeps, as at program start.
void reset_controller_globals() {
    for (u32* w : ctrl_pad_ptrs)
        *w = 0;
    // -1 stands for no port, since 0 is a valid one. The same mark says below that no removal is
    // recorded.
    p1_controller_num = p2_controller_num = -1;
    p1_removed_from = p2_removed_from = -1;
    pad1_rumble_available = pad2_rumble_available = 0;
    p1_rumble_on = p2_rumble_on = 0;
    pad_reset_count = 0;
    pad_disabled[0] = pad_disabled[1] = 0;
    qxitem_clear(&cnt_rem_fadebox_item);
    need_to_unmute = 0;
    disable_controllers = 0;
    switch_pdata = nullptr;
    // Tests change masks in the players' tables, so both are copied afresh from the default rows.
    for (s32 n = 0; n < NUM_SWITCHES; ++n)
        pad1_array[n] = pad2_array[n] = default_pad_table[n];
    // The log indices are set by hand because init_switch_log() clears the entries but leaves
    // these four as they are.
    p1_log_index = p1_pad_log_index = p2_log_index = p2_pad_log_index = -1;
    init_switch_log();
    sw_log_on = 0;
    game_state = 0;
    mode_of_play = 0;
    exec_tick_ctr = 0;
    p1_state = p2_state = 0;
    p1_life = p2_life = 1.0f;
    display_off = 0;
    sounds_muted = 0;
    f_disable_menu_selecting = 0;
    journey_data = {};
    mcard_msg_active = 0;
    // The expected text centres of the removed screen, 160, 320 and 480, are the quarter points of
    // this width.
    screen_width = 640;
    screen_height = 480;
    // The heads are just dropped and nothing on the lists is destroyed; the heap reset that ends
    // each test takes the memory back.
    master_clean_up_list = screen_obj_list = string_obj_list = msg_obj_list = nullptr;
}

struct TextSeen {
    u32 oid;
    std::string text;
    f32 x, y;
    bool operator==(const TextSeen&) const = default;
};
// Lets a failed comparison print the texts in readable form.
std::ostream& operator<<(std::ostream& os, const TextSeen& t) {
    return os << t.oid << " \"" << t.text << "\" " << t.x << "," << t.y;
}

// The message list mixes strings with boxes, so the table pointer is checked before the cast. Like
// other walks of a list, this one releases stale nodes as it passes them.
std::vector<TextSeen> texts_of(qxlist* list) {
    std::vector<TextSeen> out;
    for (qxptr* n = first_qxptr(list); n; n = next_qxptr(n)) {
        if (n->object->vtbl != &vtbl_qxpdata_string_obj) continue;
        const string_obj* s = reinterpret_cast<const string_obj*>(n->object);
        out.push_back({s->oid, s->string.text, s->x, s->y});
    }
    return out;
}

// Picks out the screen objects by their table in the same way, and keeps them in list order.
std::vector<screen_obj*> screen_objs_of(qxlist* list) {
    std::vector<screen_obj*> out;
    for (qxptr* n = first_qxptr(list); n; n = next_qxptr(n))
        if (n->object->vtbl == &vtbl_qxpdata_screen_obj)
            out.push_back(reinterpret_cast<screen_obj*>(n->object));
    return out;
}

// Comparable as a pair, so a test can check in one step which routine was started and for whom.
struct Press {
    qxproc_code code;
    u32 player;
    bool operator==(const Press&) const = default;
};

// The press processes waiting in the active list, in the order they were started. The newest
// process of a priority runs first, so that is the reverse of the list's order.
std::vector<Press> pending_presses() {
    std::vector<Press> out;
    // Instance numbers of live records are above zero, so the first process found passes the
    // comparison below.
    u32 last_instance = 0;
    for (qxptr* n = first_qxptr(&active_proc_list); n; n = next_qxptr(n)) {
        qxproc* p = reinterpret_cast<qxproc*>(n->object);
        if (p->pid != PID_SWITCH) continue;
        EXPECT_EQ(p->priority, 5);
        EXPECT_EQ(p->prewake, pre_switchp);
        EXPECT_EQ(p->postsleep, post_switchp);
        // The walk goes from the newest process to the oldest and must therefore meet rising
        // numbers. A fall would mean that two presses were queued the wrong way round.
        EXPECT_GT(p->header.instance, last_instance); // instance numbers count down
        last_instance = p->header.instance;
        // Putting each one in front turns the list's order round, so the result starts with the
        // press that was started first.
        out.insert(out.begin(),
                   {p->code, reinterpret_cast<qxpdata_switch*>(pdata_of_proc(p))->player});
    }
    return out;
}

// Counts processes that are still alive, so 0 tells a test that a screen or a rumble has ended.
s32 count_pid(u32 pid) {
    s32 n = 0;
    for (qxptr* p = first_qxptr(&active_proc_list); p; p = next_qxptr(p))
        if (reinterpret_cast<qxproc*>(p->object)->pid == pid) ++n;
    return n;
}

class Switch : public ::testing::Test {
  protected:
    // The heaps come first because the kernel lists, the art and the fonts are set up on top of
    // them. The trace is cleared last so that it holds nothing from the set-up.
    void SetUp() override {
        ASSERT_TRUE(start_game_heaps());
        start_kernel_lists();
        // The removed screen's box is the game art's black picture.
        init_art_sections();
        ASSERT_TRUE(load_game_art());
        init_font_system();
        reset_controller_globals();
        pad_test_reset();
        name_routines();
        qxproc_trace_enable(true);
        qxproc_trace_clear();
    }
    // Processes are destroyed while their heap still exists, and the heap reset comes after the
    // fonts and the art are gone. It has to leave a state from which SetUp() can start again, as
    // tests call the pair between cases.
    void TearDown() override {
        destroy_all_qxprocs();
        init_qxproc();
        qxproc_trace_enable(false);
        pause_procs = 0;
        reset_controller_globals();
        destroy_fonts();
        unload_game_art();
        jqMemSystemResetForTest();
        pad_test_reset();
    }

    // A script line gives a frame, a port and the buttons held, then optional stick values, a
    // missing motor or an error code. A port keeps its last line until a later one replaces it.
    // init_controller() runs after the script is set, so it already finds the scripted devices.
    void script(const char* text) {
        std::string error;
        ASSERT_TRUE(pad_test_set_script(text, &error)) << error;
        init_controller();
    }

    // One main-loop pass as far as input goes: scan, presses unless paused, the walk.
    void frame() {
        // Counted before the scan, so what a script does at frame n happens at tick n + 1: a press
        // scripted at 2 is traced at 3.
        ++exec_tick_ctr;
        do_delayed_mem_frees();
        scan_switches();
        // While paused, the scan still moves the switch words on but starts no process. A press
        // made in that time is not made up for later.
        if (!pause_procs) {
            unstack_switches();
            unmute_all_game_sounds();
        }
        // The walk also takes place during a pause, as the removed screen's process must go on
        // running then.
        qxproc_dispatch();
    }
    void frames(s32 n) {
        for (s32 i = 0; i < n; ++i)
            frame();
    }

    // The kept trace as "frame pid routine event", frames counted as exec_tick_ctr.
    std::vector<std::string> trace() {
        // Indexed by the event value of a trace entry, so the order of the words has to follow
        // those values.
        static const char* const kEvents[] = {"ran",    "slept",      "died",
                                              "jumped", "was killed", "left"};
        std::vector<std::string> lines;
        // The trace counts ticks of its own. The difference is unsigned and wraps, so adding it
        // gives the right frame even if the trace's counter is ahead.
        const u32 offset = exec_tick_ctr - qxproc_trace_tick();
        for (u32 i = 0; i < qxproc_trace_count(); ++i) {
            const qxtrace_entry& e = *qxproc_trace_entry(i);
            const char* name = qxproc_trace_routine_name(e.routine);
            char line[128];
            std::snprintf(line, sizeof line, "%u %x %s %s", e.tick + offset, e.pid,
                          name ? name : "?", kEvents[e.event]);
            lines.push_back(line);
        }
        // Reading empties the trace: each call returns just what happened since the one before.
        qxproc_trace_clear();
        return lines;
    }
    // Trace lines of one pid only.
    std::vector<std::string> trace_of(u32 pid) {
        char tag[16];
        // The spaces on both sides keep the pid from matching a part of another number. The
        // underlying call empties the whole trace, so lines of other pids are lost here.
        std::snprintf(tag, sizeof tag, " %x ", pid);
        std::vector<std::string> out;
        for (const std::string& l : trace())
            if (l.find(tag) != std::string::npos) out.push_back(l);
        return out;
    }
};

// ---- scanning ----

TEST_F(Switch, SticksPackIntoOneByteEachAndClampAtTheEnds) {
    struct Case {
        const char* sticks; // main x, y, C x, y
        u32 packed;
    };
    // From the top byte down the word holds main x, main y, C x and C y. An x value is added to
    // 127 and a y value is taken from 126: in the last row 10 gives 137 (0x89) and 116 (0x74), and
    // -10 gives 117 (0x75) and 136 (0x88).
    const Case cases[] = {
        {"0 0 0 0", 0x7F7E7F7Eu}, // centred: 127 in the x bytes, 126 in the y bytes
        {"127 -128 -127 126", 0xFEFE0000u},
        {"-128 127 1 -1", 0x0000807Fu}, // full left and full up clamp to 0 instead of wrapping
        {"10 10 -10 -10", 0x89747588u},
    };
    for (const Case& c : cases) {
        // Each case needs an unassigned port and a script of its own, so the whole fixture is
        // restarted.
        TearDown();
        SetUp();
        std::string text = "0 0 - " + std::string(c.sticks) + "\n";
        script(text.c_str());
        frames(2); // the first scan only assigns the port
        EXPECT_EQ(pad1_sticks, c.packed) << c.sticks;
    }
}

TEST_F(Switch, ButtonsBecomeSwitchBitsAndNewPresses) {
    script("0 0 -\n"
           "2 0 A+B+UP 100 100 0 0\n"
           "3 0 A+R+L+Z+X+Y+START+RIGHT+DOWN+LEFT+L2\n");
    frames(2);
    EXPECT_EQ(p1_controller_num, 0);
    EXPECT_EQ(pad1_current, 0u);
    frame();
    const u32 rdn = 1u << SW_RDN, rlt = 1u << SW_RLT, lup = 1u << SW_LUP;
    // A, B and UP arrive as the switches RDN, RLT and LUP. The stick is pushed as well, so a
    // direction bit derived from it would show here.
    EXPECT_EQ(pad1_current, rdn | rlt | lup); // the stick sets no direction bit
    EXPECT_EQ(pad1_change, rdn | rlt | lup);
    frame();
    // Switch 0 from the PC's own button; select and the stick buttons from none.
    const u32 all_buttons = 0xFFFFu & ~((1u << SW_SELECT) | (1u << SW_LAS) | (1u << SW_RAS) | rlt | lup);
    // B and UP are released on this frame, so their bits are missing. The 16-bit mask also leaves
    // out the escape key, which is switch 16.
    EXPECT_EQ(pad1_current, all_buttons);
    EXPECT_EQ(pad1_prev, rdn | rlt | lup);
    // A was held on the frame before and so is the one button that does not count as new.
    EXPECT_EQ(pad1_change, all_buttons & ~rdn);
}

TEST_F(Switch, TransferErrorDropsNewPressesAndNotReadyKeepsTheWords) {
    script("0 0 -\n"
           "2 0 A 20 0 0 0\n"
           "3 0 - err=-3\n"
           "4 0 - err=-2\n");
    frames(3);
    const u32 rdn = 1u << SW_RDN;
    ASSERT_EQ(pad1_change, rdn);
    const u32 sticks = pad1_sticks;
    frame();
    // After the transfer error the held buttons stay known, but the change word is emptied, so
    // nothing fires on the strength of a bad read.
    EXPECT_EQ(pad1_change, 0u);
    EXPECT_EQ(pad1_current, rdn);
    EXPECT_EQ(pad1_prev, 0u);
    frame();
    // The not-ready frame changes neither the buttons nor the sticks, and the player keeps the
    // port.
    EXPECT_EQ(pad1_current, rdn);
    EXPECT_EQ(pad1_sticks, sticks);
    EXPECT_EQ(p1_controller_num, 0);
}

TEST_F(Switch, ControllerLibraryIsResetEverySixtyScans) {
    script("0 0 -\n0 1 -\n");
    // Fifty-nine scans stay below the interval and the sixtieth resets both player ports. Ports 2
    // and 3 are left out, as the last two checks show.
    frames(59);
    EXPECT_EQ(pad_test_reset_count(0), 0u);
    frame();
    EXPECT_EQ(pad_test_reset_count(0), 1u);
    EXPECT_EQ(pad_test_reset_count(1), 1u);
    frames(60);
    EXPECT_EQ(pad_test_reset_count(0), 2u);
    EXPECT_EQ(pad_test_reset_count(1), 2u);
    EXPECT_EQ(pad_test_reset_count(2), 0u);
    EXPECT_EQ(pad_test_reset_count(3), 0u);
}

// ---- assignment and removal ----

TEST_F(Switch, PortsTwoAndThreeAloneGiveNoControllers) {
    // Both ports report a held button, yet no player is given either of them and all the pad words
    // stay zero.
    script("0 2 A\n0 3 START\n");
    frames(5);
    EXPECT_EQ(get_num_controllers(), 0);
    EXPECT_EQ(p1_controller_num, -1);
    EXPECT_EQ(p2_controller_num, -1);
    for (u32* w : ctrl_pad_ptrs)
        EXPECT_EQ(*w, 0u);
}

TEST_F(Switch, RumbleAvailabilityFollowsTheDeviceInEachPort) {
    script("0 0 -\n0 1 - nomotor\n");
    // Read before the first frame, so the motors are already known when init_controller() returns.
    // Port assignment comes with the first scan.
    EXPECT_EQ(pad1_rumble_available, 1u);
    EXPECT_EQ(pad2_rumble_available, 0u);
    frame();
    EXPECT_EQ(get_num_controllers(), 2);
    EXPECT_EQ(is_rumble_available(0), 1);
    EXPECT_EQ(is_rumble_available(1), 0);
    // A player number out of range is answered with 0.
    EXPECT_EQ(is_rumble_available(2), 0);
}

TEST_F(Switch, SecondControllerPluggedDuringAFightPlaysAtOnce) {
    game_state = 5;
    p1_state = 3;
    script("0 0 -\n"
           "5 1 A\n");
    // These five cover script frames 0 to 4, just before the second controller appears.
    frames(5);
    EXPECT_EQ(get_num_controllers(), 1);
    frame(); // frame 5 assigns the port
    EXPECT_EQ(p2_controller_num, 1);
    // The scan that assigns a port does not read its buttons yet. The held A shows up on the
    // following scan.
    EXPECT_EQ(pad2_current, 0u);
    frame();
    EXPECT_EQ(pad2_current, 1u << SW_RDN);
    EXPECT_EQ(get_num_controllers(), 2);
}

// Plugging in starts only that player's switch table afresh: the other keeps its mapping.
TEST_F(Switch, PluggingInResetsOnlyThatPlayersSwitchTable) {
    script("0 0 -\n"
           "3 1 -\n");
    frames(2);
    // Stands for a player's own mapping: the two masks are exchanged. The second player's row is
    // spoilt on the next line so that its reset can be seen.
    pad1_array[SW_RLT].mask = 1u << SW_RDN;
    pad1_array[SW_RDN].mask = 1u << SW_RLT;
    pad2_array[SW_RLT].mask = 0;
    frames(3);
    ASSERT_EQ(p2_controller_num, 1);
    EXPECT_EQ(pad1_array[SW_RLT].mask, 1u << SW_RDN);
    EXPECT_EQ(pad1_array[SW_RDN].mask, 1u << SW_RLT);
    EXPECT_EQ(pad2_array[SW_RLT].mask, 1u << SW_RLT);
    EXPECT_STREQ(pad2_array[SW_RLT].name, "PAD_RLT");
}

// Where no removed screen can open, pulling only unassigns and plugging back assigns again.
TEST_F(Switch, PullingWhereNoScreenOpensOnlyUnassigns) {
    struct Case {
        s32 state;
        u32 player_state;
    };
    // Each pair is a game state and a player state. State 5 appears twice because a fight opens
    // the screen for player state 3, but not for 0 or 4.
    const Case cases[] = {{0, 3}, {1, 3}, {11, 3}, {5, 0}, {5, 4}, {12, 3}};
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        game_state = c.state;
        p1_state = c.player_state;
        script("0 0 -\n"
               "3 0 - err=-1\n"
               "6 0 -\n");
        // The removal at script frame 3 is seen by the fourth scan; the three frames after that
        // reach the controller's return at 6.
        frames(4);
        EXPECT_EQ(p1_controller_num, -1) << c.state;
        EXPECT_EQ(count_pid(PID_CNT_REMOVED_P1), 0) << c.state;
        EXPECT_EQ(pause_procs, 0u) << c.state;
        // Only the continue screen (12) keeps the removal for a later report.
        EXPECT_EQ(p1_removed_from, c.state == 12 ? 0 : -1) << c.state;
        frames(3);
        EXPECT_EQ(p1_controller_num, 0) << c.state;
        EXPECT_EQ(p1_removed_from, -1) << c.state;
    }
}

TEST_F(Switch, RemovalSeenOnAnotherScreenIsReportedByTheNextScreensCheck) {
    // State 12 records the removal without opening a screen, which leaves something for the later
    // check to find.
    game_state = 12;
    p1_state = 3;
    script("0 0 -\n"
           "2 0 - err=-1\n");
    frames(4);
    ASSERT_EQ(p1_removed_from, 0);
    EXPECT_EQ(count_pid(PID_CNT_REMOVED_P1), 0);
    game_state = 5;
    // The check by itself starts the screen and sets the pause, without another scan.
    controller_removed_check();
    EXPECT_EQ(count_pid(PID_CNT_REMOVED_P1), 1);
    EXPECT_EQ(p1_controller_num, -1);
    EXPECT_EQ(p1_removed_from, 0);
    EXPECT_EQ(pause_procs, 1u);
}

TEST_F(Switch, NoOtherControllerIsTakenWhileARemovalIsRecorded) {
    game_state = 12;
    p2_state = 3;
    // Port 1 is out from frame 2 to 8 and port 0 arrives at 4, in the middle of that time.
    script("0 1 -\n"
           "2 1 - err=-1\n"
           "4 0 -\n"
           "8 1 -\n");
    frames(6);
    EXPECT_EQ(p2_removed_from, 1);
    EXPECT_EQ(p1_controller_num, -1); // port 0 waits while player 1's removal stands
    frames(3);
    EXPECT_EQ(p2_controller_num, 1);
    EXPECT_EQ(p2_removed_from, -1);
    // Port 0 has been ready all along but is taken one scan after the removal was cleared.
    frame();
    EXPECT_EQ(p1_controller_num, 0);
}

struct RemovedLayout {
    s32 player;
    // Differs between the players, so one screen can delete its texts and leave the other's
    // standing.
    u32 oid;
    s32 x; // centre of the player's texts
    const char* socket;
};

TEST_F(Switch, PullingInAFightOpensTheRemovedScreenInThePlayersHalf) {
    const RemovedLayout layouts[] = {{0, OID_CNT_REMOVED_TEXT_P1, 160, "SOCKET 1 AND"},
                                     {1, OID_CNT_REMOVED_TEXT_P2, 480, "SOCKET 2 AND"}};
    for (const RemovedLayout& l : layouts) {
        TearDown();
        SetUp();
        game_state = 5;
        p1_state = p2_state = 3;
        script(l.player == 0 ? "0 0 -\n0 1 -\n4 0 - err=-1\n" : "0 0 -\n0 1 -\n4 1 - err=-1\n");
        // Script frames 0 to 3 pass without a removal. The next one reports it, and the screen,
        // the pause and the mute all appear within that same frame.
        frames(4);
        EXPECT_EQ(pause_procs, 0u);
        frame();
        const u32 pid = l.player == 0 ? PID_CNT_REMOVED_P1 : PID_CNT_REMOVED_P2;
        ASSERT_EQ(count_pid(pid), 1);
        EXPECT_EQ(find_qxproc_pid(pid)->priority, 3);
        // Without this flag the screen would be stopped by the pause it sets itself, and could
        // never see the Start press that ends it.
        EXPECT_TRUE(find_qxproc_pid(pid)->flags & QXPROC_RUNS_PAUSED);
        EXPECT_EQ(pause_procs, 1u);
        EXPECT_EQ(f_disable_menu_selecting, 1u);
        EXPECT_EQ(sounds_muted, 1u);
        EXPECT_EQ(need_to_unmute, 1u);
        EXPECT_EQ(pad_disabled[0], 1u);
        // The other player is held off too, although that controller is still in its port.
        EXPECT_EQ(pad_disabled[1], 1u);
        EXPECT_EQ(l.player == 0 ? p1_removed_from : p2_removed_from, l.player);

        const std::vector<screen_obj*> boxes = screen_objs_of(&msg_obj_list);
        ASSERT_EQ(boxes.size(), 1u);
        const screen_obj* box = boxes[0];
        EXPECT_EQ(box->oid, OID_CNT_REMOVED_BOX);
        EXPECT_EQ(box->x, -50);
        EXPECT_EQ(box->y, -50);
        EXPECT_EQ(box->scale_x, 50.0f);
        EXPECT_EQ(box->scale_y, 40.0f);
        ASSERT_NE(box->quad, nullptr);
        EXPECT_EQ(box->quad->corners[0].alpha, 165);
        EXPECT_TRUE(box->flags & SCREEN_OBJ_FADE_BOX);
        // The item refers to the one box that both players' screens share.
        EXPECT_EQ(qxitem_get(&cnt_rem_fadebox_item), &box->header);
        // All parts are on the message list; the ordinary screen and string lists stay empty.
        EXPECT_EQ(first_qxhdr(&screen_obj_list), nullptr);
        EXPECT_EQ(first_qxhdr(&string_obj_list), nullptr);

        // A string's x is its left edge, so half the measured width is taken from the centre. The
        // halving is in whole numbers: a text 101 wide centred on 160 starts at 110.
        auto centred = [&](s32 font, const char* text, s32 x, s32 y) {
            const s32 w = pfxfont_get_width(&font_table[font].record->metrics, text);
            return TextSeen{l.oid, text, f32(x - w / 2), f32(y)};
        };
        // The title uses font 1 and stands in the middle of the screen for either player. The six
        // lines below it are 20 apart in the player's half.
        const std::vector<TextSeen> expected = {centred(1, "CONTROLLER REMOVED", 320, 340),
                                                centred(0, "PLEASE RECONNECT", l.x, 290),
                                                centred(0, "THE CONTROLLER", l.x, 270),
                                                centred(0, "IN CONTROLLER", l.x, 250),
                                                centred(0, l.socket, l.x, 230),
                                                centred(0, "PRESS START TO", l.x, 210),
                                                centred(0, "CONTINUE", l.x, 190)};
        EXPECT_EQ(texts_of(&msg_obj_list), expected);
    }
}

// Player 0's screen closes first: the shared box stays until player 1's closes too. Each Start
// press counts as held afterwards and opens nothing; the next press does.
TEST_F(Switch, BothPlayersPulledShareOneBoxAndEachClosesWithItsOwnStart) {
    game_state = 5;
    p1_state = p2_state = 3;
    script("0 0 -\n0 1 -\n"
           "3 0 - err=-1\n3 1 - err=-1\n"
           "6 0 -\n6 1 -\n"
           "10 0 START\n"
           "14 1 START\n"
           "18 0 -\n18 1 -\n"
           "20 0 START\n");
    frames(4);
    EXPECT_EQ(count_pid(PID_CNT_REMOVED_P1), 1);
    EXPECT_EQ(count_pid(PID_CNT_REMOVED_P2), 1);
    EXPECT_EQ(screen_objs_of(&msg_obj_list).size(), 1u);
    // Seven texts for each player, over a single box.
    EXPECT_EQ(texts_of(&msg_obj_list).size(), 14u);
    // Runs up to script frame 10, where player 0, plugged in again since 6, presses Start.
    frames(7);
    EXPECT_EQ(p1_controller_num, 0);
    EXPECT_EQ(count_pid(PID_CNT_REMOVED_P1), 0);
    EXPECT_EQ(count_pid(PID_CNT_REMOVED_P2), 1);
    frame();
    EXPECT_EQ(pause_procs, 1u); // player 1's screen keeps the pause
    EXPECT_EQ(screen_objs_of(&msg_obj_list).size(), 1u);
    for (const TextSeen& t : texts_of(&msg_obj_list))
        EXPECT_EQ(t.oid, OID_CNT_REMOVED_TEXT_P2);
    // The closing press is put in both the current and the previous word, which is why the change
    // word stays empty.
    EXPECT_EQ(pad1_current, 1u << SW_START);
    EXPECT_EQ(pad1_prev, 1u << SW_START);
    EXPECT_EQ(pad1_change, 0u);
    // Reaches script frame 14, where player 1 presses Start. With the second screen gone the
    // pause, the mute, the box and the disabled pads are all undone.
    frames(3);
    EXPECT_EQ(count_pid(PID_CNT_REMOVED_P2), 0);
    EXPECT_EQ(pause_procs, 0u);
    EXPECT_EQ(f_disable_menu_selecting, 0u);
    EXPECT_EQ(sounds_muted, 0u);
    EXPECT_EQ(qxitem_get(&cnt_rem_fadebox_item), nullptr);
    EXPECT_EQ(first_qxhdr(&msg_obj_list), nullptr);
    EXPECT_EQ(pad_disabled[0], 0u);
    EXPECT_EQ(pad_disabled[1], 0u);
    // Called for its side effect: it throws away the lines so far.
    trace();
    frames(3); // both still hold Start: no press
    EXPECT_EQ(check_switch_edge(0, SW_START), 0);
    EXPECT_EQ(check_switch_edge(1, SW_START), 0);
    EXPECT_TRUE(trace_of(PID_SWITCH).empty());
    frames(3); // released, then player 0 presses again
    // Script frame 20 is tick 21. The Start pressed after a release is an ordinary press again and
    // goes on to the join-in handler of state 5.
    EXPECT_EQ(trace_of(PID_SWITCH),
              (std::vector<std::string>{"21 3002 pad_start_proc ran", "21 3002 p_join_in jumped",
                                        "21 3002 p_join_in died"}));
}

TEST_F(Switch, RemovedScreenMakesItsBoxAndTextsAgainOnceWhenTheyAreDestroyed) {
    game_state = 5;
    p1_state = 3;
    script("0 0 -\n3 0 - err=-1\n");
    frames(5);
    ASSERT_EQ(texts_of(&msg_obj_list).size(), 7u);
    del_msg_by_id(OID_CNT_REMOVED_BOX);
    del_msg_by_id(OID_CNT_REMOVED_TEXT_P1);
    EXPECT_EQ(first_qxhdr(&msg_obj_list), nullptr);
    // The screen's process notices the missing objects on its next turn and rebuilds the box and
    // the seven texts.
    frame();
    EXPECT_EQ(screen_objs_of(&msg_obj_list).size(), 1u);
    EXPECT_EQ(texts_of(&msg_obj_list).size(), 7u);
    // Only the box gone: the player's texts are replaced, not doubled.
    del_msg_by_id(OID_CNT_REMOVED_BOX);
    // Three frames rather than one, so that a rebuild repeated on every frame would show up as
    // extra objects.
    frames(3);
    EXPECT_EQ(screen_objs_of(&msg_obj_list).size(), 1u);
    EXPECT_EQ(texts_of(&msg_obj_list).size(), 7u);
}

// Closing the screen destroys its objects, whose nodes stay on the message list until its next
// walk; the screen change then returns every node to the pool and must leave no head behind.
TEST_F(Switch, RemovedScreenLeavesNoMessageListBehindAScreenChange) {
    game_state = 5;
    p1_state = 3;
    script("0 0 -\n3 0 - err=-1\n6 0 -\n8 0 START\n");
    frames(14);
    ASSERT_EQ(count_pid(PID_CNT_REMOVED_P1), 0);
    // The screen has closed, but no walk has passed since, so the head still leads to its stale
    // nodes.
    ASSERT_NE(msg_obj_list, nullptr);
    destroy_all_qxprocs();
    qx_system_reset();
    EXPECT_EQ(msg_obj_list, nullptr);
    // Taken after the reset, so the two deletions below must leave the count alone. A higher count
    // would mean that a node went back to the pool twice.
    const u32 free_nodes = free_qxptr_count();
    del_msg_by_id(OID_CNT_REMOVED_BOX);
    del_msg_by_id(OID_CNT_REMOVED_TEXT_P1);
    EXPECT_EQ(free_qxptr_count(), free_nodes);
    EXPECT_LE(free_nodes, QXPTR_POOL_SIZE);
}

TEST_F(Switch, RemovedScreenLeavesThePauseToTheDisplayAndAMemoryCardMessage) {
    game_state = 5;
    p1_state = 3;
    script("0 0 -\n3 0 - err=-1\n6 0 -\n8 0 START\n");
    frames(5);
    // Set while the screen is already open, to show that it looks at the display on each turn and
    // not just when it opens.
    display_off = 1;
    frame();
    EXPECT_EQ(pause_procs, 0u); // with the display off the game runs on under the screen
    display_off = 0;
    mcard_msg_active = 1;
    // Script frames 6 to 8: the controller returns and its Start closes the screen while the card
    // message is up.
    frames(3);
    EXPECT_EQ(count_pid(PID_CNT_REMOVED_P1), 0);
    EXPECT_EQ(pause_procs, 1u); // a card message keeps the pause
}

TEST_F(Switch, QuestDrivenPlayerClosesTheRemovedScreenWithItsSimulatedStart) {
    game_state = 5;
    p1_state = 3;
    script("0 0 -\n3 0 - err=-1\n");
    frames(6);
    ASSERT_EQ(count_pid(PID_CNT_REMOVED_P1), 1);
    // Player state 4 takes its switches from journey_data. The controller never comes back in this
    // script, so the simulated Start alone closes the screen.
    p1_state = 4;
    journey_data.sim_switches[0] = 1u << SW_START;
    frame();
    EXPECT_EQ(count_pid(PID_CNT_REMOVED_P1), 0);
    EXPECT_EQ(pause_procs, 0u);
}

// Losing one controller leaves the other player's words alone: what that player holds is not
// pressed again, neither at the removal nor when the removed screen closes.
TEST_F(Switch, OtherPlayersHeldButtonsDoNotFireAgain) {
    struct Case {
        s32 state;
        const char* handler;
    };
    // State 11 opens no removed screen and state 5 does, so both ways of losing a controller are
    // covered.
    const Case cases[] = {{11, "p_modeselect_l1_button"}, {5, "switch_proc_advance_moveset"}};
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        // This handler is not in the table of name_routines(), so its trace lines would read "?"
        // without a name of its own.
        qxproc_trace_name(switch_proc_advance_moveset, "switch_proc_advance_moveset");
        game_state = c.state;
        p1_state = p2_state = 3;
        script("0 0 -\n0 1 -\n"
               "2 1 L\n"
               "5 0 - err=-1\n"
               "8 0 -\n"
               "10 0 START\n");
        frames(14);
        // Player 1 holds L from script frame 2 to the end, so tick 3 is the one place where its
        // handler may start. Another jump would mean that the held button had fired again.
        const std::string first = std::string("3 3002 ") + c.handler + " jumped";
        std::vector<std::string> jumps;
        for (const std::string& l : trace_of(PID_SWITCH))
            if (l.find(c.handler) != std::string::npos && l.find("jumped") != std::string::npos)
                jumps.push_back(l);
        EXPECT_EQ(jumps, std::vector<std::string>{first}) << c.state;
        EXPECT_EQ(pad2_current, 1u << SW_L1);
    }
}

// ---- rumble ----

TEST_F(Switch, RumbleRunsItsTicksOnlyWhenThePlayerMayRumble) {
    struct Case {
        const char* why;
        u32 rumble_on;
        u32 player_state;
        s32 state;
        const char* port0;
        bool rumbles;
    };
    // The first two rows may rumble: a player in play, and the controller set-up state whatever
    // the player state. Each of the others takes away one condition.
    const Case cases[] = {
        {"in play", 1, 3, 5, "0 0 -\n", true},
        {"controller set-up", 1, 0, 16, "0 0 -\n", true},
        {"setting off", 0, 3, 5, "0 0 -\n", false},
        {"not in play", 1, 0, 5, "0 0 -\n", false},
        {"no motor", 1, 3, 5, "0 0 - nomotor\n", false},
        {"no controller", 1, 3, 5, "0 1 -\n", false},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        script(c.port0);
        // One scan has to pass first, as the port is assigned there.
        frame();
        p1_rumble_on = c.rumble_on;
        p1_state = c.player_state;
        game_state = c.state;
        qxproc* r = ck_rumble_controller(0, 7, 3);
        EXPECT_EQ(r != nullptr, c.rumbles) << c.why;
        if (r) {
            EXPECT_EQ(r->pid, PID_RUMBLE);
            EXPECT_EQ(r->priority, 27);
            // Two commands are expected in all: the motor starts on the first frame, keeps running
            // for three ticks without being told again, and is stopped on the fourth.
            const u32 before = pad_test_motor_command_count(0);
            frame();
            EXPECT_EQ(pad_test_last_motor_command(0), PAD_MOTOR_RUMBLE);
            frames(2);
            EXPECT_EQ(pad_test_last_motor_command(0), PAD_MOTOR_RUMBLE);
            frame();
            EXPECT_EQ(pad_test_last_motor_command(0), PAD_MOTOR_STOP);
            EXPECT_EQ(pad_test_motor_command_count(0), before + 2);
            EXPECT_EQ(count_pid(PID_RUMBLE), 0);
        }
    }
}

TEST_F(Switch, AllMotorsOffEndsTheRumbleProcess) {
    script("0 0 -\n0 1 -\n");
    frame();
    p2_rumble_on = 1;
    p2_state = 3;
    // The rumble is long enough to be still running when the motors are turned off below.
    ASSERT_NE(ck_rumble_controller(1, 10, 100), nullptr);
    frame();
    EXPECT_EQ(pad_test_last_motor_command(1), PAD_MOTOR_RUMBLE);
    turn_all_rumble_motors_off();
    EXPECT_EQ(count_pid(PID_RUMBLE), 0);
    // The last command reads as stop at all four ports, also at those without a controller.
    for (s32 port = 0; port < 4; ++port)
        EXPECT_EQ(pad_test_last_motor_command(port), PAD_MOTOR_STOP);
}

// ---- dispatch ----

TEST_F(Switch, PressOfPlayerOneInAFightRunsItsAttackHandler) {
    game_state = 5;
    script("0 0 -\n0 1 -\n2 1 B\n");
    frames(2);
    // frame() is taken apart here, so the started process can be looked at before the dispatch
    // runs it.
    ++exec_tick_ctr;
    scan_switches();
    unstack_switches();
    EXPECT_EQ(pending_presses(), (std::vector<Press>{{pad_rlt_proc, 1}}));
    qxproc_dispatch();
    // A press starts in its button's own routine, which jumps to the handler for the current
    // state, and the process ends there, all within one tick.
    EXPECT_EQ(trace_of(PID_SWITCH), (std::vector<std::string>{"3 3002 pad_rlt_proc ran",
                                                              "3 3002 switch_proc_attack_1 jumped",
                                                              "3 3002 switch_proc_attack_1 died"}));
    // Reads null again once the press process has finished its turn.
    EXPECT_EQ(switch_pdata, nullptr);
    EXPECT_EQ(p2_log_index, 0);
    // The entry keeps the switch, the tick and the name from the pad table row, taken at the time
    // of the press.
    EXPECT_EQ(p2_switch_log[0].sw, SW_RLT);
    EXPECT_EQ(p2_switch_log[0].tick, 3u);
    EXPECT_STREQ(p2_switch_log[0].name, "PAD_RLT");
}

TEST_F(Switch, PressesStartInRowOrderPlayerZeroFirst) {
    game_state = 5;
    script("0 0 -\n0 1 -\n"
           "2 0 B+UP+A\n"
           "2 1 A+START\n");
    frames(2);
    scan_switches();
    unstack_switches();
    // Presses go by switch number first and by player second: RDN for 0 and 1, then RLT, START and
    // LUP. The order of the buttons in the script makes no difference.
    EXPECT_EQ(pending_presses(), (std::vector<Press>{{pad_rdn_proc, 0},
                                                     {pad_rdn_proc, 1},
                                                     {pad_rlt_proc, 0},
                                                     {pad_start_proc, 1},
                                                     {pad_lup_proc, 0}}));
}

TEST_F(Switch, BothPlayersPressingStartStartTwoPresses) {
    game_state = 5;
    script("0 0 -\n0 1 -\n2 0 START\n2 1 START\n");
    frames(2);
    scan_switches();
    // Each player's edge is kept in a word of its own, so two presses of the same switch in one
    // scan do not hide each other.
    EXPECT_EQ(check_switch_edge(0, SW_START), 1);
    EXPECT_EQ(check_switch_edge(1, SW_START), 1);
    unstack_switches();
    EXPECT_EQ(pending_presses(), (std::vector<Press>{{pad_start_proc, 0}, {pad_start_proc, 1}}));
}

TEST_F(Switch, PressesAboveStateSixteenDieAtOnce) {
    struct Case {
        s32 state;
        std::vector<std::string> lines;
    };
    // States past the tables, and negative ones, end the press in the button's routine without a
    // jump. State 3 lies inside the tables but has no handler, so the process jumps to suicide.
    const Case cases[] = {
        {17, {"3 3002 pad_rlt_proc ran", "3 3002 pad_rlt_proc died"}},
        {20, {"3 3002 pad_rlt_proc ran", "3 3002 pad_rlt_proc died"}},
        {-1, {"3 3002 pad_rlt_proc ran", "3 3002 pad_rlt_proc died"}},
        {3, {"3 3002 pad_rlt_proc ran", "3 3002 suicide jumped", "3 3002 suicide died"}},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        game_state = c.state;
        script("0 0 -\n2 0 B\n");
        frames(3);
        EXPECT_EQ(trace_of(PID_SWITCH), c.lines) << c.state;
        EXPECT_EQ(count_pid(PID_SWITCH), 0);
    }
}

TEST_F(Switch, PressesWhileHeldOffStartNothingAndAreNotKept) {
    game_state = 5;
    script("0 0 -\n0 1 -\n"
           "2 0 B\n2 1 B\n"
           "5 0 -\n5 1 -\n"
           "6 0 B\n6 1 B\n");
    frames(2);
    // The press at script frame 2 falls into the pause. The scan takes it into the words, so on
    // later frames it counts as held and not as new.
    pause_procs = 1;
    frame();
    pause_procs = 0;
    frames(2); // still held: no new press
    EXPECT_TRUE(trace_of(PID_SWITCH).empty());
    EXPECT_EQ(p1_log_index, -1);
    pad_disabled[1] = 1;
    frames(2);
    std::vector<std::string> lines = trace_of(PID_SWITCH);
    // One press leaves three lines: ran, jumped and died. The disabled pad of player 1 adds none.
    EXPECT_EQ(lines.size(), 3u); // player 0's press only
    EXPECT_EQ(p2_log_index, -1);
    pad_disabled[1] = 0;
    // This switch holds off both players at once, unlike pad_disabled, which works per player.
    turn_controllers_off();
    script("0 0 -\n2 0 B\n");
    frames(3);
    EXPECT_TRUE(trace_of(PID_SWITCH).empty());
    turn_controllers_on();
    EXPECT_EQ(disable_controllers, 0u);
}

TEST_F(Switch, ProcessPoolFullLogsThePressButStartsNothing) {
    game_state = 5;
    script("0 0 -\n2 0 B\n");
    frames(2);
    _jqMemHeapParams params;
    jqMemHeapGetParams(qxproc_heap, &params);
    // Overflow is barred so that the loop below can really run the process heap dry and come to an
    // end.
    params.overflowAllowed = 0;
    jqMemHeapSetParams(qxproc_heap, &params);
    // The heap reports its failed allocations on stderr, and these are expected here.
    testing::internal::CaptureStderr();
    while (create_qxproc_generic_nostack(0x77, 40, p_idle, 0, nullptr)) {
    }
    scan_switches();
    unstack_switches();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_pid(PID_SWITCH), 0);
    // The log entry is written even though no process could be created, so the log does not depend
    // on the start.
    EXPECT_EQ(p1_log_index, 0);
    EXPECT_EQ(p1_switch_log[0].sw, SW_RLT);
}

// Every entry of the per-state tables as the game defines them; all others do nothing.
TEST_F(Switch, HandlerTablesPerState) {
    // The position in this array is the switch number, so the order must follow the SW_ values.
    // The names further down rely on the same order.
    const pad_jump_tbl* tables[NUM_SWITCHES] = {
        &pad_l2_jump_tbl,     &pad_r2_jump_tbl,      &pad_l1_jump_tbl,      &pad_r1_jump_tbl,
        &pad_rup_jump_tbl,    &pad_rrt_jump_tbl,     &pad_rdn_jump_tbl,     &pad_rlt_jump_tbl,
        &pad_select_jump_tbl, &pad_lt_stick_btn_tbl, &pad_rt_stick_btn_tbl, &pad_start_jump_tbl,
        &pad_lup_jump_tbl,    &pad_lrt_jump_tbl,     &pad_ldn_jump_tbl,     &pad_llt_jump_tbl,
        &pad_escape_jump_tbl};
    struct Entry {
        s32 state, sw;
        qxproc_code handler;
    };
    const Entry entries[] = {
        {1, SW_RDN, p_atm_rdn_button},
        {1, SW_START, p_atm_start_button},
        {2, SW_L2, p_pselect_handicap},
        {2, SW_R2, p_pselect_bet_button},
        {2, SW_L1, p_psel_l1_button},
        {2, SW_R1, p_psel_r1_button},
        {2, SW_RUP, p_psel_rup_button},
        {2, SW_RRT, p_psel_rrt_button},
        {2, SW_RDN, p_psel_rdn_button},
        {2, SW_RLT, p_psel_rlt_button},
        {2, SW_SELECT, p_pselect_select_button},
        {2, SW_START, p_pselect_start},
        {2, SW_LUP, p_psel_lup_button},
        {2, SW_LRT, p_psel_lrt_button},
        {2, SW_LDN, p_psel_ldn_button},
        {2, SW_LLT, p_psel_llt_button},
        {2, SW_ESCAPE, p_pselect_choose},
        {5, SW_R2, p_block},
        {5, SW_L1, switch_proc_advance_moveset},
        {5, SW_R1, switch_proc_attack_5},
        {5, SW_RUP, switch_proc_attack_2},
        {5, SW_RRT, switch_proc_attack_4},
        {5, SW_RDN, switch_proc_attack_3},
        {5, SW_RLT, switch_proc_attack_1},
        {5, SW_START, p_join_in},
        {5, SW_LUP, switch_proc_up},
        {5, SW_LRT, switch_proc_right},
        {5, SW_LDN, switch_proc_down},
        {5, SW_LLT, switch_proc_left},
        {7, SW_R2, hagvorn_buildup_done},
        {7, SW_RUP, hagvorn_increase},
        {7, SW_RRT, hagvorn_increase},
        {7, SW_RDN, hagvorn_increase},
        {7, SW_RLT, hagvorn_increase},
        {8, SW_R2, lirvask_button_6},
        {8, SW_L1, lirvask_button_5},
        {8, SW_RUP, lirvask_button_4},
        {8, SW_RRT, lirvask_button_3},
        {8, SW_RDN, lirvask_button_2},
        {8, SW_RLT, lirvask_button_1},
        {11, SW_L1, p_modeselect_l1_button},
        {14, SW_RDN, p_ending_early_out},
        {14, SW_START, p_ending_early_out},
        {16, SW_L2, p_cnt_setup_l2_button},
        {16, SW_R2, p_cnt_setup_r2_button},
        {16, SW_L1, p_cnt_setup_l1_button},
        {16, SW_R1, p_cnt_setup_r1_button},
        {16, SW_RUP, p_cnt_setup_rup_button},
        {16, SW_RRT, p_cnt_setup_rrt_button},
        {16, SW_RDN, p_cnt_setup_rdn_button},
        {16, SW_RLT, p_cnt_setup_rlt_button},
        {16, SW_SELECT, p_cnt_setup_select_button},
        {16, SW_LAS, p_cnt_setup_las_button},
        {16, SW_START, p_cnt_setup_start_button},
        {16, SW_LUP, p_cnt_setup_lup_button},
        {16, SW_LRT, p_cnt_setup_lrt_button},
        {16, SW_LDN, p_cnt_setup_ldn_button},
        {16, SW_LLT, p_cnt_setup_llt_button},
    };
    // Filled with suicide first and then overwritten from the entries, so the comparison covers
    // every cell and a new handler in the tables needs an entry above.
    qxproc_code expected[NUM_SWITCHES][PAD_JUMP_STATES];
    for (auto& row : expected)
        for (auto& e : row)
            e = suicide;
    for (const Entry& e : entries)
        expected[e.sw][e.state] = e.handler;
    for (s32 sw = 0; sw < NUM_SWITCHES; ++sw)
        for (s32 state = 0; state < PAD_JUMP_STATES; ++state)
            EXPECT_EQ((*tables[sw])[state], expected[sw][state]) << sw << " " << state;

    const char* const names[NUM_SWITCHES] = {
        "PAD_L2",  "PAD_R2",  "PAD_L1",     "PAD_R1",      "PAD_RUP",     "PAD_RRT",
        "PAD_RDN", "PAD_RLT", "PAD_SELECT", "PAD_LAS_BTN", "PAD_RAS_BTN", "PAD_START",
        "PAD_LUP", "PAD_LRT", "PAD_LDN",    "PAD_LLT",     "KEY_ESCAPE"};
    for (s32 n = 0; n < NUM_SWITCHES; ++n) {
        // Row n holds the single bit n by default, from PAD_L2 at bit 0 to KEY_ESCAPE at bit 16.
        EXPECT_EQ(default_pad_table[n].mask, 1u << n);
        EXPECT_STREQ(default_pad_table[n].name, names[n]);
        EXPECT_NE(default_pad_table[n].proc, nullptr);
        // Compares each pair of rows once. A routine shared by two rows could not tell which
        // button was pressed.
        for (s32 m = 0; m < n; ++m)
            EXPECT_NE(default_pad_table[n].proc, default_pad_table[m].proc);
    }
}

// A script drives the frames of three screens; the trace shows each press process continuing in
// the handler of the state it was pressed in.
TEST_F(Switch, ScriptedFramesRunTheCurrentStatesHandlers) {
    script("0 0 -\n0 1 -\n"
           "3 0 A\n4 0 -\n"     // attract mode
           "8 0 UP\n9 0 -\n"    // player select
           "13 1 B\n14 1 -\n"   // fight
           "18 0 Y\n19 0 -\n"); // finishing move: no handler
    // One state per frame: six frames of 1, then five each of 2, 5 and 17. The presses at script
    // frames 3, 8, 13 and 18 fall one into each stretch.
    const s32 state_at[] = {1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 5, 5, 5, 5, 5, 17, 17, 17, 17, 17};
    for (s32 s : state_at) {
        game_state = s;
        frame();
    }
    // Ticks are one above the script's frame numbers. The last press runs in state 17, which is
    // past the tables, so it dies without a jump.
    EXPECT_EQ(trace_of(PID_SWITCH),
              (std::vector<std::string>{"4 3002 pad_rdn_proc ran", "4 3002 p_atm_rdn_button jumped",
                                        "4 3002 p_atm_rdn_button died", "9 3002 pad_lup_proc ran",
                                        "9 3002 p_psel_lup_button jumped",
                                        "9 3002 p_psel_lup_button died", "14 3002 pad_rlt_proc ran",
                                        "14 3002 switch_proc_attack_1 jumped",
                                        "14 3002 switch_proc_attack_1 died",
                                        "19 3002 pad_rup_proc ran", "19 3002 pad_rup_proc died"}));
}

// ---- queries ----

TEST_F(Switch, QueriesOfHeldAndNewSwitches) {
    game_state = 5;
    script("0 0 -\n0 1 -\n"
           "2 0 A\n"
           "3 0 A+B\n");
    frames(3);
    // For a row with several switches, held means that all of them are down, while one new switch
    // is enough for an edge.
    pad1_array[SW_RDN].mask = (1u << SW_RDN) | (1u << SW_RLT); // a row of two switches
    EXPECT_EQ(check_switch(0, SW_RDN), 0);                     // one of two held
    EXPECT_EQ(check_switch_edge(0, SW_RDN), 1);                // one of two new
    frame();
    EXPECT_EQ(check_switch(0, SW_RDN), 1);
    EXPECT_EQ(check_switch_edge(0, SW_RDN), 1); // B is new
    p1_life = 0.0f;                             // knocked out: nothing held, presses still seen
    EXPECT_EQ(check_switch(0, SW_RDN), 0);
    EXPECT_EQ(check_switch_edge(0, SW_RDN), 1);
    // Zero life hides held switches in the fight state; in state 2 they are seen again although
    // the life is still 0.
    game_state = 2;
    EXPECT_EQ(check_switch(0, SW_RDN), 1);
    pad_disabled[0] = 1;
    EXPECT_EQ(check_switch(0, SW_RDN), 0);
    EXPECT_EQ(check_switch_edge(0, SW_RDN), 0);
    pad_disabled[0] = 0;
    // An empty mask counts as not held. A plain test for all bits of the mask would call it held
    // at any time.
    pad1_array[SW_L2].mask = 0;
    EXPECT_EQ(check_switch(0, SW_L2), 0);
    // Neither query accepts a player number below 0 or above 1, and each answers 0 without
    // touching a table.
    for (s32 bad : {-1, 2})
        EXPECT_EQ(check_switch(bad, SW_RDN) + check_switch_edge(bad, SW_RDN), 0);
    EXPECT_EQ(check_switch(0, NUM_SWITCHES), 0);
    EXPECT_EQ(check_switch(1, SW_RDN), 0);
}

TEST_F(Switch, QuestDrivenPlayerReadsItsSimulatedMask) {
    game_state = 5;
    p2_state = 4;
    // The mask alone decides for player state 4: the disabled pad and the zero life set below have
    // no effect on it.
    journey_data.sim_switches[1] = (1u << SW_LDN) | (1u << SW_R2);
    pad_disabled[1] = 1;
    p2_life = 0.0f;
    EXPECT_EQ(check_switch(1, SW_LDN), 1);
    // The simulated mask has no previous word to compare with, so a set bit answers both as held
    // and as new.
    EXPECT_EQ(check_switch_edge(1, SW_LDN), 1);
    EXPECT_EQ(check_switch(1, SW_R2), 1);
    EXPECT_EQ(check_switch(1, SW_LUP), 0);
    EXPECT_EQ(check_switch(0, SW_LDN), 0);
}

TEST_F(Switch, EatenStartIsNoNewPressNowOrAtTheNextScan) {
    game_state = 5;
    script("0 0 -\n2 0 START\n");
    frames(2);
    scan_switches();
    ASSERT_EQ(check_switch_edge(0, SW_START), 1);
    // Takes the press out of the change word and leaves the switch held, so later checks and
    // unstack_switches() find nothing new.
    eat_switch_edge(0, SW_START);
    EXPECT_EQ(check_switch_edge(0, SW_START), 0);
    EXPECT_EQ(check_switch(0, SW_START), 1);
    unstack_switches();
    EXPECT_TRUE(pending_presses().empty());
    // The button is still down in the script. As the held state was kept, this scan does not see
    // it as pressed again.
    scan_switches();
    EXPECT_EQ(check_switch_edge(0, SW_START), 0);
    eat_switch_edge(3, SW_START); // no such player: nothing
    // Empties the words of both players, held switches included.
    flush_controller_switch_buffers();
    for (u32* w : ctrl_pad_ptrs)
        EXPECT_EQ(*w, 0u);
}

TEST_F(Switch, StickDeadZones) {
    struct Case {
        u32 in, out;
    };
    // Each byte is judged by itself, and values from 80 to 174 become 127. In the last row 0x80 is
    // 128 and lands on 127, while 0x00, 0xFE and 0x20 lie outside and stay.
    const Case cases[] = {
        {0x7F7E7F7Eu, 0x7F7F7F7Fu}, // at rest: the y bytes land on 127 too
        {0x50AE50AEu, 0x7F7F7F7Fu}, // 80 and 174 are inside
        {0x4FAF4FAFu, 0x4FAF4FAFu}, // 79 and 175 stay
        {0x00FE2080u, 0x00FE207Fu},
    };
    for (const Case& c : cases) {
        pad1_sticks = c.in;
        EXPECT_EQ(get_stick_pos(0), c.out) << std::hex << c.in;
        // The adjusted value is also written back to the pad word, so later readers see the dead
        // zone applied.
        EXPECT_EQ(pad1_sticks, c.out);
        pad2_sticks = c.in;
        EXPECT_EQ(get_stick_pos(1), c.out);
    }
    // A player number out of range yields 0, which is not the centred value.
    EXPECT_EQ(get_stick_pos(2), 0u);
}

TEST_F(Switch, DebugMessagesAreDiscarded) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // A long argument is used so that the formatting is exercised as well as the silence on both
    // streams.
    std::string longer(400, 'x');
    vdebug_print_message("%s %d", longer.c_str(), 5);
    debug_error_message("error");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// ---- logs ----

TEST_F(Switch, LogsAreRingsOfThirtyPerKindSharingOnePracticeRecord) {
    EXPECT_EQ(p1_log_index, -1);
    EXPECT_EQ(p1_pad_log_index, -1);
    // The index starts at -1 and is raised before each entry, so the first 30 presses fill slots 0
    // to 29 and the 31st goes over slot 0. Slot 1 then holds the oldest entry, tick 2.
    for (u32 t = 1; t <= 31; ++t)
        log_switch(0, SW_RUP, t, "PAD_RUP", SW_RUP);
    EXPECT_EQ(p1_log_index, 0);
    EXPECT_EQ(p1_switch_log[0].tick, 31u);
    EXPECT_EQ(p1_switch_log[1].tick, 2u);
    EXPECT_EQ(p1_switch_log[29].tick, 30u);
    // Buttons and directions are logged apart, so 31 button presses leave the direction log
    // untouched.
    EXPECT_EQ(p1_pad_log_index, -1);
    log_switch(0, SW_LLT, 40, "PAD_LLT", SW_LLT);
    log_switch(0, SW_LUP, 41, "PAD_LUP", SW_LUP);
    log_switch(0, SW_ESCAPE, 42, "KEY_ESCAPE", SW_ESCAPE);
    EXPECT_EQ(p1_pad_log_index, 1);
    EXPECT_EQ(p1_pad_switch_log[0].sw, SW_LLT);
    EXPECT_EQ(p1_pad_switch_log[1].sw, SW_LUP);
    // The escape key counts as a button and follows the 31st press into slot 1.
    EXPECT_EQ(p1_log_index, 1);
    EXPECT_EQ(p1_switch_log[1].sw, SW_ESCAPE);
    // 34 presses went round the practice ring of five from slot 0.
    EXPECT_EQ(practice_p1_index, 34 % 5);
    // The index is raised before each store, so press 34 sits in slot 4. Adding 4 modulo 5 steps
    // back by one, which finds the press before it in slot 3 and the one before that in slot 2.
    EXPECT_EQ(practice_p1_list[34 % 5], SW_ESCAPE);
    EXPECT_EQ(practice_p1_list[(34 + 4) % 5], SW_LUP);
    EXPECT_EQ(practice_p1_list[(34 + 3) % 5], SW_LLT);
    log_switch(7, SW_RDN, 50, "PAD_RDN", SW_RDN); // any other player value is player 1
    EXPECT_EQ(p2_log_index, 0);
    // The first practice press goes into slot 1, since this index starts at 0 and not at -1 like
    // the others.
    EXPECT_EQ(practice_p2_list[1], SW_RDN);
    EXPECT_EQ(p2_pad_log_index, -1);

    init_switch_log();
    EXPECT_EQ(p1_log_index, 1); // indices survive clearing
    for (const switch_log_entry& e : p1_switch_log) {
        // Cleared entries have -1 as their switch, which no real switch uses, so a reader can tell
        // an empty slot from a press of switch 0.
        EXPECT_EQ(e.sw, -1);
        EXPECT_EQ(e.tick, 0xFFFFFFFFu);
        EXPECT_STREQ(e.name, "");
    }
    // The practice index does go back to its start, unlike the log indices above.
    EXPECT_EQ(practice_p1_index, 0);
    EXPECT_EQ(practice_p1_list[0], -1);
}

// In practice mode the presses show as icons at the sides, newest at the bottom; 180 ticks after
// the last press they fade over 30 ticks and the logs are cleared.
TEST_F(Switch, PracticeDisplayShowsTheLastPressesAndFadesThemOut) {
    game_state = 5;
    mode_of_play = 6; // practice: START is nobody's join-in
    script("0 0 -\n0 1 -\n"
           "2 0 B\n3 0 -\n"
           "4 0 START\n5 0 -\n"
           "6 0 UP\n7 0 -\n"
           "8 1 X\n9 1 -\n");
    // Turned on before the first press, so all four presses reach the display.
    turn_switch_log_on();
    frames(9);
    auto icons = [] {
        std::vector<TextSeen> t = texts_of(&string_obj_list);
        // Sorted by side and then by height, which makes the comparison independent of the list's
        // order.
        std::sort(t.begin(), t.end(), [](const TextSeen& a, const TextSeen& b) {
            return a.x != b.x ? a.x < b.x : a.y < b.y;
        });
        return t;
    };
    // Four presses give three icons, as START has none. Player 0's are at x 50 and player 1's at
    // 565; UP came after B and so has the lower y.
    EXPECT_EQ(icons(), (std::vector<TextSeen>{{OID_SWITCH_LOG, "(", 50, 75},
                                              {OID_SWITCH_LOG, "B", 50, 135},
                                              {OID_SWITCH_LOG, "X", 565, 75}}));
    EXPECT_EQ(count_pid(PID_SWITCH_LOG_FADEOFF), 1);
    // Looks at the first icon's alpha as a sample for the display, with -1 if there is no icon at
    // all.
    auto alpha = [] {
        qxhdr* h = first_qxhdr(&string_obj_list);
        return h ? s32(reinterpret_cast<string_obj*>(h)->string.colour[3]) : -1;
    };
    // The X at script frame 8 is handled at tick 9, and both times below are counted from there.
    const u32 last_press = 9;
    s32 fade_start = 0, cleared = 0;
    // The limit ends the loop if the logs are never cleared, and the comparisons below then fail.
    while (exec_tick_ctr < last_press + 300 && !cleared) {
        frame();
        if (!fade_start && alpha() < 255) fade_start = s32(exec_tick_ctr - last_press);
        if (p1_pad_switch_log[0].sw == -1) cleared = s32(exec_tick_ctr - last_press);
    }
    EXPECT_EQ(fade_start, 180);
    // 180 ticks of waiting and 30 of fading make 210. The icons are still on the list at that
    // point, with alpha 0.
    EXPECT_EQ(cleared, 210);
    EXPECT_EQ(alpha(), 0);
    EXPECT_EQ(count_pid(PID_SWITCH_LOG_FADEOFF), 0);
    // The entries are gone but the index stays at 0, where the single direction press had put it.
    EXPECT_EQ(p1_pad_log_index, 0);
    EXPECT_EQ(practice_p2_list[1], -1);
    turn_switch_log_off();
    EXPECT_EQ(sw_log_on, 0u);
}

TEST_F(Switch, PracticeDisplayKeepsFiveIconsAndRestoresAlphaOnAPress) {
    game_state = 5;
    std::string text = "0 0 -\n";
    // Seven presses of A at script frames 2, 4 and so on to 14, with a release after each, because
    // a button held down would count just once.
    for (s32 i = 0; i < 7; ++i)
        text += std::to_string(2 + 2 * i) + " 0 A\n" + std::to_string(3 + 2 * i) + " 0 -\n";
    text += "200 0 B\n";
    script(text.c_str());
    turn_switch_log_on();
    frames(16);
    // Seven presses were made and five icons are left: the older ones give way.
    EXPECT_EQ(texts_of(&string_obj_list).size(), 5u);
    // The last A was handled at tick 15, so the fade begins at 195 and is under way at tick 200,
    // before it could end at 225.
    while (exec_tick_ctr < 200)
        frame();
    EXPECT_LT(reinterpret_cast<string_obj*>(first_qxhdr(&string_obj_list))->string.colour[3], 255);
    frame();
    // The B of script frame 200 leaves one fade process running, not a second beside the first,
    // and the waiting time begins again.
    EXPECT_EQ(count_pid(PID_SWITCH_LOG_FADEOFF), 1);
    const std::vector<TextSeen> t = texts_of(&string_obj_list);
    ASSERT_EQ(t.size(), 5u);
    // The old icons get their full alpha back together with the new one, so the whole column is
    // bright again.
    for (qxptr* n = first_qxptr(&string_obj_list); n; n = next_qxptr(n))
        EXPECT_EQ(reinterpret_cast<string_obj*>(n->object)->string.colour[3], 255);
}

} // namespace
