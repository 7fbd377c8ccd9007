#pragma once
// The real start-up run headless on the built disc, in a fresh game state for each test.
#include "sound/sound.h"
#include "assets/async.h"
#include "assets/section.h"
#include "assets/tazkPools.h"
#include "assets/tazkQueue.h"
#include "fight/constrain.h"
#include "fight/qx_cmdscript.h"
#include "frontend/menu.h"
#include "kernel/gcutils.h"
#include "kernel/jqMemHeap.h"
#include "kernel/main.h"
#include "kernel/qx_obj.h"
#include "pfx/qx_particle.h"
#include "kernel/switch.h"
#include "persist/gcmcard.h"
#include "persist/zentharo_data.h"
#include "platform/dvd/DVD.h"
#include "platform/dvd/DvdDisc.h"
#include "platform/dvd/DvdDrive.h"
#include "platform/dvd/DvdReadQueue.h"
#include "platform/host/HostVideo.h"
#include "platform/kit3d/RpLight.h"
#include "platform/kit3d/RpWorld.h"
#include "platform/os/OSSettings.h"
#include "platform/pad/PadHost.h"
#include "platform/vi/ViRetrace.h"
#include "render/anitexture.h"
#include "render/display.h"
#include "render/light.h"
#include "rig/plyr.h"
#include "stage/cam.h"
#include "tests/support/GameHeaps.h"

#include <gtest/gtest.h>

#include <string>

namespace maintest {

// Both controllers plugged in and idle from the first scan on.
inline constexpr const char* kIdlePads = "0 0 -\n0 1 -\n";

// A screen as the profile boot screen makes it, for a top process: the world and the screen's
// camera (init_camera: its object and process too), the background colour, the display on, and an ambient light that stays off until an
// object of the ambient list is drawn.
inline void make_lit_screen(const u8 (&bg)[3]) {
    create_empty_world();
    init_camera();
    set_background_color(bg[0], bg[1], bg[2], 255);
    turn_camera_on();
    RpLight* light = RpLightCreate(rpLIGHTAMBIENT);
    RpLightSetFlags(light, 0);
    RpWorldAddLight(World, light);
    // On the clean-up list too, as the game's lights are, so that the display's shut-down ends it.
    qxx_rplight* wrapper = get_qxx_rplight(light);
    qx_insert(&wrapper->header, &ambient_light_list);
    qx_insert(&wrapper->header, &master_clean_up_list);
}

// The seed every test's start-up takes (a test may set its own after SetUp).
constexpr u32 kTestSeed = 4357;

// The top process most tests run under in place of the boot screens: the world and the camera,
// a navy background, and nothing else.
inline f32 p_plain_screen() {
    set_game_state(0);
    create_empty_world();
    init_camera();
    set_background_color(24, 32, 56, 255);
    turn_camera_on();
    for (;;)
        qxproc_sleep(1.0f);
}

// A fresh game process image for each test: start-up runs on the built-in disc, with a headless
// GL context for the kit.
class MainStartup : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(video_open());
        reset_everything();
        ASSERT_FALSE(fresh_heap_totals().empty());
        dvd::disc_set_root(GAME_BUILD_DIR "/disc");
        OSSettingsSetLanguage(OS_LANG_ENGLISH);
        ASSERT_TRUE(pad_test_set_script(kIdlePads));
    }
    void TearDown() override { shut_down(started_); }

    // Ends a run as a new process would find the game: processes, the kit when it was started,
    // the sections, the file library and the heaps. The leak checker does not see inside the
    // game's heaps: after a started run, every heap must be as free as when it was made.
    static void shut_down(bool started) {
        // Effect clones belong to no process: a screen change's clean-up takes them.
        destroy_qxptrs(pfx_clone_render_list);
        pfx_clone_render_list = nullptr;
        destroy_all_qxprocs();
        init_qxproc();
        if (started) {
            // The reaction pool the fighters' start made goes as at a screen change.
            destroy_cmo_pool(&reactions_pool);
            // So do the loaded arena's side records.
            terminate_bgnd_collisions();
            // And the vault's data.
            unload_keldross_data();
            // The next start-up's clean-up destroys whatever charsets it finds: none may outlive
            // the kit that made them.
            destroy_charsets();
            sounds_shutdown();
            display_shutdown();
            shut_down_renderware();
            purge_delayed_mem_frees();
            for (u32 slot = 0; slot < NUM_SECTION_SLOTS; ++slot) unload_section(slot);
            unload_current_ssf();
            tazkInitializePools(0);
            EXPECT_EQ(heap_free_totals(), fresh_heap_totals())
                << "game heap blocks outlived the run";
        }
        vi_set_present_hook(nullptr);
        reset_everything();
    }

    // The free totals of heaps just made, as start-up makes them.
    static const std::vector<u32>& fresh_heap_totals() {
        static const std::vector<u32> totals = [] {
            std::vector<u32> t;
            if (jqMemSystemCreate(jqMemSystemGetAvailSize(), nullptr) == 1 && jqMemHeapInit() == 1)
                t = heap_free_totals();
            jqMemSystemResetForTest();
            return t;
        }();
        return totals;
    }

    static bool video_open() {
        static const bool open = host::video_open({.headless = true});
        return open;
    }

    static void reset_everything() {
        gc_reset_watch_test_clear();
        // The file library's pools sit on the heaps wiped below, and start-up only creates what is
        // missing: close it first, as a new process would find it.
        dvd::read_queue_clear();
        tazkSetTickErrorCallback(nullptr);
        tazkInitializePools(0);
        tazkQueueSetCurrent(nullptr);
        async_loader_initialized = 0;
        jqMemSystemResetForTest();
        pad_test_reset();
        dvd_test_reset();
        gcmcard_test_set_init_result(1);
        qxproc_trace_enable(false);
        qxproc_trace_clear();
        main_set_host_hooks(nullptr, nullptr);
        menu_init();
        pause_procs = 0;
        set_game_speed(1.0f);
        game_state = 0;
        p1_state = p2_state = 0;
        menu_delay = 0;
        quit = 0;
        in_error_handler = 0;
        // Start-up seeds the game's generator from its own duration: a fixed seed makes every
        // run of a test draw the same numbers.
        main_set_random_seed(kTestSeed);
        gameart_is_loaded = 0;
        // Its nodes lay in the pool the heaps' wipe took: the next start-up must not free them.
        ani_texture_control_list = nullptr;
    }

    // Start-up with its debug output captured into startup_output_, the top process then a
    // plain screen (start_with_boot_screens keeps the game's own).
    s32 start() {
        const s32 ok = start_with_boot_screens();
        if (ok) {
            destroy_qxprocs_pid(PID_TOP);
            create_qxproc_generic_bigstack(PID_TOP, PRIORITY_TOP, p_plain_screen, 0, nullptr);
        }
        return ok;
    }
    s32 start_with_boot_screens() {
        testing::internal::CaptureStderr();
        const s32 ok = game_startup();
        startup_output_ = testing::internal::GetCapturedStderr();
        started_ = ok != 0;
        return ok;
    }

    bool started_ = false;
    std::string startup_output_;
};

// One start-up for a whole suite: the first test boots, each test then runs on the booted game,
// and the suite's end unloads every section and shuts down.
class MainStartupOnce : public MainStartup {
  protected:
    void SetUp() override {
        if (booted_) return;
        MainStartup::SetUp();
        ASSERT_EQ(start(), 1) << startup_output_;
        booted_ = true;
    }
    void TearDown() override {}
    static void TearDownTestSuite() {
        if (!booted_) return;
        for (u32 slot = 0; slot < NUM_SECTION_SLOTS; ++slot)
            unload_section(slot);
        shut_down(true);
        booted_ = false;
    }
    static inline bool booted_ = false;
};

} // namespace maintest
