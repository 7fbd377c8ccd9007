/*
 * Runs the game from start-up to shutdown: game_main calls game_startup, repeats main_loop_pass
 * through main_loop_run until quit is set, then tears the systems down. A screen switch enters at
 * gamelogic_jump, which leaves the running code, has get_clean_system destroy and rebuild the
 * per-screen state, and creates a new top process. Disc errors take a separate path:
 * fs_error_handler holds its caller and draws the message itself until the drive state changes.
 * The globals defined here carry the game state, speed, counters and timers between these parts.
 */
#include "kernel/main.h"

#include "assets/async.h"
#include "assets/qx_fileinfo.h"
#include "assets/section.h"
#include "assets/vfile.h"
#include "effects/blood.h"
#include "effects/yzu.h"
#include "fight/collision.h"
#include "fight/constrain.h"
#include "fight/game.h"
#include "finishing/galdreth.h"
#include "fight/qx_cmdscript.h"
#include "frontend/attract.h"
#include "frontend/controller.h"
#include "frontend/journey_mode.h"
#include "frontend/ladder.h"
#include "frontend/menu.h"
#include "frontend/modeselect.h"
#include "frontend/modeselect.h"
#include "frontend/menu_pause.h"
#include "frontend/pselect.h"
#include "kernel/gcInit.h"
#include "kernel/gcutils.h"
#include "kernel/gxMath.h"
#include "kernel/jqMemHeap.h"
#include "kernel/qx_obj.h"
#include "render/gcdisplay.h"
#include "render/image.h"
#include "render/light.h"
#include "render/qx_plugins.h"
#include "render/qx_transl.h"
#include "render/tga.h"
#include "kernel/mtRand2.h"
#include "kernel/switch.h"
#include "opponent/ai.h"
#include "persist/gcmcard.h"
#include "persist/mcardmsg.h"
#include "persist/memcard.h"
#include "persist/plyrprofile.h"
#include "persist/settings.h"
#include "persist/zentharo.h"
#include "pfx/qx_particle.h"
#include "platform/dvd/DVD.h"
#include "platform/os/OSReport.h"
#include "platform/os/OSThread.h"
#include "platform/vi/VI.h"
#include "render/anitexture.h"
#include "render/display.h"
#include "pfx/texture_anim.h"
#include "platform/gx/GX.h"
#include "render/fonts.h"
#include "render/gc_font.h"
#include "render/gc_state.h"
#include "render/image.h"
#include "rig/anim_proc.h"
#include "rig/bone_hierarchy.h"
#include "rig/bones.h"
#include "rig/cloth.h"
#include "rig/morph.h"
#include "rig/plyr.h"
#include "rig/pose.h"
#include "rig/weapon.h"
#include "sound/sound.h"
#include "sound/vorqMusyX.h"
#include "finishing/weapon.h"
#include "stage/bgnd.h"
#include "stage/cam.h"

#include <csetjmp>
#include <cstring>

// The three speeds are written together by set_game_speed; changing one directly leaves the other
// two out of step.
f32 game_speed = 1.0f;
f32 inverse_game_speed = 1.0f;
f32 sqrt_game_speed = 1.0f;
s32 game_state = 0;
u32 mode_of_play = 0;
// Counts all passes, while game_tick_ctr stands still as long as pause_procs is set.
u32 exec_tick_ctr = 0;
u32 game_tick_ctr = 0;
s32 menu_delay = 0;
u32 quit = 0;
u32 gameart_is_loaded = 0;
// Atomic because it doubles as a lock: the thread that turns it from 0 to 1 shows the disc error,
// and other threads wait for it to return to 0.
std::atomic<u32> in_error_handler = 0;
u32 jmp_where_id = 0;
u32 p1_state = 0;
u32 p2_state = 0;
u32 language_setting = 0;
u32 system_on_time = 0;
u32 game_play_time = 0;
qx_stopwatch msec_timers[NUM_MSEC_TIMERS] = {};
qx_stopwatch usec_timers[NUM_USEC_TIMERS] = {};

namespace {

// The processor's hardware configuration register; a PC has none to set.
u32 hid0_register = 0;

// A hook that returns nonzero ends the main loop: the first before the pass is run, the second
// after it.
main_host_hook g_before_pass = nullptr;
main_host_hook g_after_pass = nullptr;
// A separate flag, so that a given seed of 0 still counts as given.
bool g_seed_given = false;
u32 g_seed = 0;

// The return point of the main loop, and what a screen switch carries across the teardown.
std::jmp_buf exec_loop_jump_buffer;
// True while main_loop_run is on the stack. A longjmp to a frame that has already returned is
// undefined, so gamelogic_jump tests this first.
bool g_return_point_set = false;
// Tells main_loop_pass that the dispatch was left for a screen switch and that the teardown is
// still to be done.
bool g_jump_pending = false;
qxproc_code g_jump_routine = nullptr;
u32 g_jump_tag = 0;

u32 g_timer_passes = 0;

// ---- the start-up call log ----
constexpr u32 kStartupLogSize = 64;
// Holds pointers to the string literals made by STARTUP_CALL, so no text is copied. A full
// start-up logs 40 names, which fits in the 64 slots; names past the end are dropped from the log
// but still printed.
const char* g_startup_log[kStartupLogSize];
u32 g_startup_log_count = 0;
bool g_startup_print = false;

// Runs before the call it names, so if start-up hangs or crashes, the last entry is the call that
// did not come back.
void note(const char* name) {
    if (g_startup_log_count < kStartupLogSize) g_startup_log[g_startup_log_count++] = name;
    if (g_startup_print) OSReport("start-up: %s\n", name);
}

// Calls fn(args...) and logs its name.
#define STARTUP_CALL(fn, ...) (note(#fn), fn(__VA_ARGS__))

// Returns 0 so that game_startup can report and fail in one statement.
s32 startup_failed(s32 step, const char* call, const char* why) {
    OSReport("start-up failed at step %d: %s: %s\n", step, call, why);
    return 0;
}

void name_routines() {
    qxproc_trace_name(p_player_profile_boot_screen_entry_point, "profile_boot_screen");
    qxproc_trace_name(p_obj, "p_obj");
    qxproc_trace_name(p_animate_textures, "p_animate_textures");
    qxproc_trace_name(p_morph, "p_morph");
    qxproc_trace_name(p_bone_hierarchy, "p_bone_hierarchy");
    qxproc_trace_name(p_cloth, "p_cloth");
#define NAME(routine) qxproc_trace_name(routine, #routine)
    NAME(pad_l2_proc), NAME(pad_r2_proc), NAME(pad_l1_proc), NAME(pad_r1_proc);
    NAME(pad_rup_proc), NAME(pad_rrt_proc), NAME(pad_rdn_proc), NAME(pad_rlt_proc);
    NAME(pad_select_proc), NAME(pad_lt_stick_btn_proc), NAME(pad_rt_stick_btn_proc);
    NAME(pad_start_proc), NAME(pad_lup_proc), NAME(pad_lrt_proc), NAME(pad_ldn_proc);
    NAME(pad_llt_proc), NAME(pad_escape_proc), NAME(suicide);
    NAME(p_rumble_controller), NAME(p_do_controller_removed), NAME(p_switch_log_fadeoff);
    NAME(p_animate), NAME(p_animate2), NAME(p_anim_idle), NAME(p_pose_handanim);
    NAME(p_attract_mode), NAME(p_gamelogic), NAME(p_mode_select), NAME(p_kata_events), NAME(p_bio_text);
#undef NAME
}

void return_point_reached(u32 value) {
    jmp_where_id = value;
    OSReport("Long jump return from: - %d\n", static_cast<s32>(value));
}

// The part of a screen switch after the running code has been left.
void switch_screens() {
    get_clean_system();
    create_qxproc_generic_bigstack(PID_TOP, PRIORITY_TOP, g_jump_routine, 0, nullptr);
}

// Stops at 0 from either side: 2 becomes 1, while 1 or a negative value becomes 0.
void decrease_menu_delay() {
    if (menu_delay != 0) menu_delay = menu_delay > 1 ? menu_delay - 1 : 0;
}

// Step 5 of the pass: the player whose Start press pauses the game, or -1.
s32 pause_start_player() {
    if (menu_delay != 0) {
        decrease_menu_delay();
        return -1;
    }
    if (menu_on || display_off) return -1;
    if (game_state != GAME_STATE_FIGHT && game_state != GAME_STATE_STRENGTH_TEST &&
        game_state != GAME_STATE_SHELL_GAME && game_state != GAME_STATE_QUEST_INTRO)
        return -1;
    // If both players press Start in the same pass, the second test wins and player 1 owns the
    // pause. A player whose state is 0 cannot pause.
    s32 player = -1;
    if (check_switch_edge(0, SW_START) && p1_state != 0) player = 0;
    if (check_switch_edge(1, SW_START) && p2_state != 0) player = 1;
    // No pause starts while a controller-removed process of either player exists.
    if (player < 0 || find_qxproc_pid(PID_CNT_REMOVED_P1) || find_qxproc_pid(PID_CNT_REMOVED_P2))
        return -1;
    pause_pad = static_cast<u32>(player);
    return player;
}

// Uses pause_pad, so the pausing player must be known beforehand. The switch buffers are flushed
// and that pad's Start and SW_RDN edges eaten, so that the press that opened the menu does not act
// inside it; menu_delay then holds menu input back.
void open_pause_menu() {
    init_pause_menu();
    const bool minigame =
        game_state == GAME_STATE_STRENGTH_TEST || game_state == GAME_STATE_SHELL_GAME;
    push_menu(minigame ? MENU_MINIGAME_PAUSE : MENU_PAUSE);
    flush_controller_switch_buffers();
    eat_switch_edge(static_cast<s32>(pause_pad), SW_RDN);
    eat_switch_edge(static_cast<s32>(pause_pad), SW_START);
    menu_delay = 30;
}

// ---- disc errors ----

bool is_handled_drive_state(s32 state) {
    return state == DVD_STATE_FATAL_ERROR || state == DVD_STATE_NO_DISK ||
           state == DVD_STATE_COVER_OPEN || state == DVD_STATE_WRONG_DISK ||
           state == DVD_STATE_RETRY;
}

// What the error display made for itself, to be undone when it ends.
struct error_display {
    bool made_world;
    bool made_camera;
    bool added_camera;
};

// Borrows World and Camera where they exist and makes what is missing. The flags record what was
// really done, so a failed creation leaves its flag false and error_display_close has nothing to
// undo for it.
error_display error_display_open() {
    error_display d = {};
    if (!World) {
        create_empty_world();
        d.made_world = World != nullptr;
    }
    if (!Camera) {
        Camera = CameraCreate(screen_width, screen_height, 1);
        d.made_camera = Camera != nullptr;
    }
    // A camera that already belongs to a world is left there, and added_camera stays false.
    if (World && Camera && !RwCameraGetWorld(Camera)) {
        RpWorldAddCamera(World, Camera);
        d.added_camera = true;
    }
    return d;
}

// Undoes the opening in reverse: the camera leaves its world before either is destroyed. A
// borrowed camera is detached only if the display attached it, and the globals are nulled so that
// later tests of World and Camera hold.
void error_display_close(const error_display& d) {
    if (Camera && (d.added_camera || d.made_camera))
        if (RpWorld* w = RwCameraGetWorld(Camera)) RpWorldRemoveCamera(w, Camera);
    if (d.made_camera) {
        CameraDestroy(Camera);
        Camera = nullptr;
    }
    if (d.made_world) {
        RpWorldDestroy(World);
        World = nullptr;
    }
}

// One frame of the message: white text in font 8 centred on opaque black, shown at the next
// retrace.
void error_display_frame(const char* message) {
    if (!Camera) return;
    const RwRGBA black = {0, 0, 0, 255};
    RwCameraClear(Camera, &black, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
    RwCameraBeginUpdate(Camera);
    // Font 8 must be loaded by now; display_error_using_renderware does this before its first
    // frame. Without a texture, or with an empty message, the frame is still shown, but as plain
    // black.
    pfxfont_record* font = font_table[8].record;
    if (font->texture && message && *message) {
        // Centring example: on a 640 by 480 screen, a text 200 wide and 40 high gets x = (640 -
        // 200) / 2 = 220 and y = 480 - (480 - 40) / 2 = 260, because y counts from the opposite
        // edge.
        const s32 w = pfxfont_get_width(&font->metrics, message);
        const s32 h = pfxfont_get_height(&font->metrics, message);
        pfxfont_begin_render();
        GXSetChanMatColor(GX_COLOR0A0, GXColor{255, 255, 255, 255});
        // The direct drawing's position is the top-down one of the 2D projection.
        set_2d_position((screen_width - w) / 2, screen_height - (screen_height - h) / 2);
        pfxaux_upload_texture(font->texture);
        nativefont_render_string_direct(font, message);
        pfxfont_end_render();
    }
    RwCameraEndUpdate(Camera);
    RwCameraShowRaster(Camera, nullptr, 1);
}

// Step 4 of the handler: the message on screen, under the render pipe.
void draw_disc_error(const char* message) {
    gc_grab_renderpipe();
    if (gameart_is_loaded)
        display_error_using_renderware(message);
    else
        gc_native_display_render_text(message);
    gc_release_renderpipe();
}

} // namespace

void main_set_host_hooks(main_host_hook before_pass, main_host_hook after_pass) {
    g_before_pass = before_pass;
    g_after_pass = after_pass;
}

// Takes effect only if called before game_startup, which seeds the generator once.
void main_set_random_seed(u32 seed) {
    g_seed_given = true;
    g_seed = seed;
}

void startup_trace_enable(bool print) {
    g_startup_print = print;
}

u32 startup_call_count() {
    return g_startup_log_count;
}

// Entries are in call order; an index past the end gives null.
const char* startup_call_name(u32 i) {
    return i < g_startup_log_count ? g_startup_log[i] : nullptr;
}

// The steps depend on each other, so their order is part of the behaviour. Returns 1 on success. A
// failing step returns 0 at once and does not undo the earlier ones.
s32 game_startup() {
    g_startup_log_count = 0;
    name_routines();
    // 1
    note("HID0");
    hid0_register |= 0x200;
    OSReport("HID0 value = %d\n", static_cast<s32>(hid0_register));
    // 2 - 4
    STARTUP_CALL(gc_start_reset_watch);
    STARTUP_CALL(start_usec_timer, STARTUP_USEC_TIMER);
    STARTUP_CALL(async_set_error_handler, fs_error_handler);
    // 5: a PC cannot run without its heaps, so their failure ends start-up too.
    if (!STARTUP_CALL(jqMemSystemCreate, jqMemSystemGetAvailSize(), nullptr))
        return startup_failed(5, "jqMemSystemCreate", "the memory system could not be created");
    // Needs jqMemSystemCreate first, since the layout is carved from the heap in system slot 0.
    if (!STARTUP_CALL(jqMemHeapInit))
        return startup_failed(5, "jqMemHeapInit", "the game's heaps could not be carved");
    // 6 - 10
    STARTUP_CALL(initialize_language_settings);
    STARTUP_CALL(gc_movie_start);
    STARTUP_CALL(tile_image, loading_image);
    STARTUP_CALL(gc_native_display_init);
    STARTUP_CALL(gc_grab_renderpipe);
    STARTUP_CALL(gc_native_display_render_image);
    STARTUP_CALL(gc_release_renderpipe);
    STARTUP_CALL(reset_game_speed);
    STARTUP_CALL(qx_system_init);
    STARTUP_CALL(init_art_sections);
    STARTUP_CALL(init_file_loading_table);
    STARTUP_CALL(init_switch_log);
    // 11
    if (!STARTUP_CALL(hardware_init))
        return startup_failed(11, "hardware_init", "the console hardware did not start");
    if (!STARTUP_CALL(init_controller))
        return startup_failed(11, "init_controller", "the controllers could not be started");
    if (!STARTUP_CALL(init_memcard))
        return startup_failed(11, "init_memcard", "the memory-card layer could not be started");
    // 12 - 16
    STARTUP_CALL(init_sounds);
    STARTUP_CALL(async_init);
    // Installed a second time so that the handler is in force after async_init, whatever that call
    // sets up.
    STARTUP_CALL(async_set_error_handler, fs_error_handler);
    STARTUP_CALL(vfile_init);
    STARTUP_CALL(init_pakfile_system);
    STARTUP_CALL(init_player_profiles);
    STARTUP_CALL(init_gsettings);
    STARTUP_CALL(init_journey_data);
    STARTUP_CALL(load_general_sbanks);
    STARTUP_CALL(init_cmdscript_system);
    STARTUP_CALL(load_gameart_phase_1);
    STARTUP_CALL(load_player_profile_phase_1);
    // 17
    STARTUP_CALL(gc_native_display_shutdown);
    if (!STARTUP_CALL(init_display))
        return startup_failed(17, "init_display", "the 3D kit could not be started");
    // 18 - 22
    STARTUP_CALL(get_clean_system);
    STARTUP_CALL(load_gameart_phase_2);
    // From here on, fs_error_handler draws through RenderWare instead of the native display.
    gameart_is_loaded = 1;
    // The measured start-up time varies from run to run and serves as the random seed. A seed from
    // main_set_random_seed replaces it, which makes a run repeatable.
    const u32 startup_time = STARTUP_CALL(stop_usec_timer, STARTUP_USEC_TIMER);
    STARTUP_CALL(sgenrand, g_seed_given ? g_seed : startup_time);
    if (!STARTUP_CALL(create_qxproc_generic_bigstack, PID_TOP, PRIORITY_TOP,
                      p_player_profile_boot_screen_entry_point, 0, nullptr))
        return startup_failed(21, "create_qxproc_generic_bigstack",
                              "the top process could not be created");
    exec_tick_ctr = 0;
    game_tick_ctr = 0;
    return 1;
}

void main_loop_run() {
    g_return_point_set = true;
    // gamelogic_jump lands here when it was called outside the process walk. The longjmp value is
    // fixed at 1, so the tag comes from g_jump_tag, and a tag of 0 is reported as 1. The loop then
    // goes on with the new top process.
    if (setjmp(exec_loop_jump_buffer) != 0) return_point_reached(g_jump_tag ? g_jump_tag : 1);
    while (!quit) {
        if (g_before_pass && g_before_pass()) {
            quit = 1;
            break;
        }
        handle_reset_switch();
        main_loop_pass();
        if (g_after_pass && g_after_pass()) quit = 1;
    }
    // Cleared before returning, so that a later gamelogic_jump does not jump into this dead frame.
    g_return_point_set = false;
}

// One pass: pending frees, menu and pause input, switches, processes, then sound, loading and
// drawing. Pause and menu input is handled before scan_switches, so a pause opened here is in
// effect before this pass's processes are dispatched.
void main_loop_pass() {
    ++exec_tick_ctr;
    if (!pause_procs) ++game_tick_ctr;
    do_delayed_mem_frees();
    gc_quick_card_scan();
    if (menu_on && !mcard_msg_active) {
        if (menu_delay != 0)
            decrease_menu_delay();
        else
            menu_ctrl_handler();
    }
    // pause_start_player is called first in the condition because it also counts menu_delay down;
    // moving it behind the other tests would stop that countdown while a menu or card message is
    // up.
    if (pause_start_player() >= 0 && !menu_on && !mcard_msg_active) open_pause_menu();
    scan_switches();
    service_game_timers();
    if (ck_mcard_msg()) mcard_msg_handler();
    if (!pause_procs) {
        unstack_switches();
        unmute_all_game_sounds();
    }
    const s32 left = qxproc_dispatch();
    // A process asked for a new screen and left the walk. The teardown runs here, outside the
    // walk, and the pass ends early because the new top process has not run yet and there is
    // nothing of the new screen to draw.
    if (left && g_jump_pending) {
        g_jump_pending = false;
        switch_screens();
        return_point_reached(static_cast<u32>(left));
        return;
    }
    vorqTick();
    async_run();
    if (World) {
        gc_grab_renderpipe();
        Render();
        gc_release_renderpipe();
    }
    purge_master_clean_up_list();
}

// Returns 1 when start-up fails and 0 after a normal quit. Processes are destroyed before the
// sound, the display and RenderWare are shut down.
s32 game_main() {
    quit = 0;
    if (!game_startup()) return 1;
    main_loop_run();
    destroy_all_qxprocs();
    init_qxproc();
    sounds_shutdown();
    display_shutdown();
    shut_down_renderware();
    return 0;
}

// ---- the screen switch ----

void gamelogic_jump(u32 tag, qxproc_code routine) {
    set_game_state(GAME_STATE_SWITCHING);
    g_jump_routine = routine;
    g_jump_tag = tag;
    // The teardown destroys the calling process as well, so its system_stack hook is called first.
    if (aproc) qxproc_table(aproc)->system_stack();
    // Inside the walk the teardown is left to main_loop_pass; destroying all processes here would
    // pull them from under the walk still in progress.
    if (qxproc_in_walk()) {
        g_jump_pending = true;
        qxproc_leave_walk(static_cast<s32>(tag)); // does not come back
    }
    switch_screens();
    // longjmp runs no C++ destructors, so the frames being abandoned must not hold objects that
    // need one.
    if (g_return_point_set) std::longjmp(exec_loop_jump_buffer, 1);
}

// Takes the old screen down and leaves an empty, working system. The first half stops and
// destroys; qx_system_reset then rebuilds pools and processes, and the calls after it restore what
// was stopped, such as the charsets and the texture animation control.
void get_clean_system() {
    turn_camera_off();
    turn_fog_off();
    update_controller_settings();
    turn_all_rumble_motors_off();
    turn_switch_log_off();
    // The effects go before the tables they read.
    destroy_qxptrs(pfx_render_list);
    pfx_render_list = nullptr;
    destroy_qxptrs(pfx_clone_render_list);
    pfx_clone_render_list = nullptr;
    destroy_qxpfx_blood_and_sweat_data();
    destroy_qxpfx_meat_gore_data();
    delete_player1();
    delete_player2();
    terminate_bgnd_collisions();
    small_ground_fx = nullptr;
    large_ground_fx = nullptr;
    stop_ani_texture_control();
    destroy_all_qxprocs();
    destroy_charsets();
    destroy_fonts();
    delete_light_lists();
    cleanup_journey_mode();
    unload_keldross_data();
    display_shutdown();
    // Frees are purged and the RenderWare arena emptied only after the display has flushed, so
    // that queued drawing does not refer to released memory.
    wait_for_display_to_flush();
    purge_delayed_mem_frees();
    RwResourcesEmptyArena();
    RwFreeListPurgeAllFreeLists();
    destroy_cmo_pool(&reactions_pool);
    qx_system_reset();
    current_bgnd = NO_BGND;
    start_ani_texture_control();
    create_charsets();
    menu_init();
    bleed_init();
    init_file_loading_table();
    initialize_background_danger_zones();
    vorqStopAll(msi);
    bgnd_music_ptr1 = nullptr;
    bgnd_music_ptr2 = nullptr;
    snd_set_game_vol(game_volume);
    mcard_msg_active = 0;
}

// Sets the values that must survive a screen switch, such as the time counters, and then runs the
// per-screen reset. Calling it on a switch would lose them.
void qx_system_init() {
    force_bgnd_num = -1;
    set_mode_of_play(MODE_OF_PLAY_NONE);
    atm_current_page = 0;
    system_on_time = 0;
    game_play_time = 0;
    attract_loops = 0;
    display_offset_x = 0;
    display_offset_y = 0;
    p1_use_temp_pad_array = 0;
    p2_use_temp_pad_array = 0;
    qx_system_reset();
}

// Runs at start-up and on each screen switch. The node pool is rebuilt before the lists that draw
// on it, and init_qxproc comes before the calls that start the standing processes.
void qx_system_reset() {
    init_global_vars();
    reset_ani_data_space();
    init_free_qxptrs();
    // The message and ladder lists have no reset of their own; their nodes are back in the pool now.
    msg_obj_list = nullptr;
    ladder_obj_list = nullptr;
    init_qxproc();
    reset_wave_mem();
    init_weapon_trails();
    start_obj_proc();
    init_2d_obj_lists();
    start_bone_hierarchy_proc();
    start_cloth_proc();
    start_morph_proc();
    set_background_color(0, 0, 0, 255);
    init_font_system();
}

void init_global_vars() {
    renew_global_instance_ctr();
    qxitem_clear(&apdata_save);
    qxitem_clear(&fade_box_item);
    qxitem_clear(&p1_freeze_light_item);
    qxitem_clear(&p2_freeze_light_item);
    qxitem_clear(&p1_freeze_proc_item);
    qxitem_clear(&p2_freeze_proc_item);
    qxitem_clear(&portal_direct_light_obj_item);
    qxitem_clear(&portal_char_direct_light_obj_item);
    portal_direct_light_ptr = nullptr;
    portal_char_direct_light_ptr = nullptr;
    bgnd_obj = nullptr; // the arena object died with the screen
    kata_mode = 0;
    fight_on = 0;
    f_round_over = 0;
    // Starts at 1, unlike the flags around it, because no game is in progress on a fresh screen.
    f_game_over = 1;
    f_galdreth_finished = 0;
    f_galdreth_available = 0;
    f_galdreth_was_done = 0;
    init_galdreth_globals();
    f_plyr_finished_game = 0;
    b_game_timer_off = 0;
    pad_disabled[0] = 0;
    pad_disabled[1] = 0;
    setDroneOverrideSwitch(0, nullptr);
    qxitem_clear(&freezehill_ray_pfx_item);
    qxitem_clear(&freezehill_smoke_pfx_item);
    qxitem_clear(&p1_acid_smoke_item);
    qxitem_clear(&p2_acid_smoke_item);
    msel_init_global_items();
    qxitem_clear(&fire_wif_item);
}

// ---- game state, speed, language, timers ----

void set_game_state(s32 state) {
    if (state >= 0) game_state = state;
}

void set_mode_of_play(u32 mode) {
    mode_of_play = mode;
}

void set_player_state(s32 player, u32 state) {
    if (player == 0) p1_state = state;
    if (player == 1) p2_state = state;
}

void set_game_speed(f32 speed) {
    game_speed = speed;
    // Speed 0 has no reciprocal, so a very large number stands in for it. For a speed of 0.25 the
    // normal path gives an inverse of 4 and a root of about 0.5.
    if (speed == 0.0f) {
        sqrt_game_speed = 0.0f;
        inverse_game_speed = 1000000000.0f;
        return;
    }
    inverse_game_speed = 1.0f / speed;
    sqrt_game_speed = tsqrt(speed);
}

void reset_game_speed() {
    // At 50 Hz each frame counts for 1.2, so a second still advances 50 * 1.2 = 60 units, the same
    // as 60 frames at speed 1.0.
    set_game_speed(refresh_rate() == 50 ? 1.2f : 1.0f);
    OSReport("game: display at %d Hz, game speed %.1f\n", s32(refresh_rate()), f64(game_speed));
}

void initialize_language_settings() {
    language_setting = get_platform_language_setting();
}

u32 get_language() {
    return language_setting;
}

u32 get_language_setting() {
    return language_setting;
}

// Called once per pass; every 60th call adds one to system_on_time. The state is sampled on that
// call alone, so a menu open at that moment costs game_play_time the whole unit, even if the other
// 59 passes were fighting.
void service_game_timers() {
    if (++g_timer_passes < 60) return;
    g_timer_passes = 0;
    ++system_on_time;
    if (game_state == GAME_STATE_FIGHT && !menu_on) ++game_play_time;
}

namespace {

u32 stopwatch_start(qx_stopwatch* t, u32 now) {
    t->start = now;
    t->running = 1;
    t->elapsed = 0;
    return now;
}

// The subtraction is unsigned, so a clock that wraps between start and stop still gives the right
// span: from 0xFFFFFFF0 to 0x10 is 32.
u32 stopwatch_stop(qx_stopwatch* t, u32 now) {
    t->stop = now;
    t->running = 0;
    t->elapsed = now - t->start;
    return t->elapsed;
}

} // namespace

u32 start_msec_timer(s32 i) {
    if (i < 0 || i >= NUM_MSEC_TIMERS) return 0;
    return stopwatch_start(&msec_timers[i], debug_get_msec_timer());
}

// Does not ask whether the timer is running: a second stop measures again from the same start. An
// index out of range gives 0.
u32 stop_msec_timer(s32 i) {
    if (i < 0 || i >= NUM_MSEC_TIMERS) return 0;
    return stopwatch_stop(&msec_timers[i], debug_get_msec_timer());
}

u32 start_usec_timer(s32 i) {
    if (i < 0 || i >= NUM_USEC_TIMERS) return 0;
    return stopwatch_start(&usec_timers[i], debug_get_usec_timer());
}

// Unlike stop_msec_timer, returns 0 for a timer that is not running and leaves its last elapsed
// time untouched.
u32 stop_usec_timer(s32 i) {
    if (i < 0 || i >= NUM_USEC_TIMERS || !usec_timers[i].running) return 0;
    return stopwatch_stop(&usec_timers[i], debug_get_usec_timer());
}

// ---- disc errors ----

s32 fs_error_handler(s32, const char* message) {
    u32 idle = 0;
    // The first thread in owns the display. Later ones yield until it has finished and return
    // without showing a second message.
    if (!in_error_handler.compare_exchange_strong(idle, 1)) {
        while (in_error_handler.load() != 0)
            OSYieldThread();
        return 0;
    }
    const s32 state = DVDGetDriveStatus();
    if (!is_handled_drive_state(state)) {
        in_error_handler = 0;
        return 0;
    }
    vorqPauseAll();
    turn_all_rumble_motors_off();
    gc_movie_start();
    // The world and camera the message needs are made once for the whole error.
    const error_display display = gameart_is_loaded ? error_display_open() : error_display{};
    draw_disc_error(message);
    // Ends on any change of state, even to another error. The reset switch is polled here because
    // the main loop may be held up by this wait.
    while (DVDGetDriveStatus() == state) {
        handle_reset_switch();
        if (gameart_is_loaded) {
            gc_grab_renderpipe();
            error_display_frame(message); // shown at the next retrace
            gc_release_renderpipe();
        } else {
            gc_grab_renderpipe();
            gc_native_display_render_text(message);
            gc_release_renderpipe();
        }
    }
    // Replaces the message before leaving: with black frames once the art is loaded, otherwise
    // with the loading picture.
    gc_grab_renderpipe();
    if (gameart_is_loaded)
        display_error_using_renderware("");
    else
        gc_native_display_render_image();
    gc_release_renderpipe();
    error_display_close(display);
    vorqUnPauseAll();
    // Released last, so that waiting threads go on only after the sound and the display have been
    // restored.
    in_error_handler = 0;
    return 0;
}

// Loads the font, then draws and shows the same frame three times. An empty message gives black
// frames, which is how fs_error_handler clears the screen.
void display_error_using_renderware(const char* message) {
    const error_display display = error_display_open();
    load_font(8);
    for (s32 i = 0; i < 3; ++i)
        error_display_frame(message);
    error_display_close(display);
}

// Opens the menu without a Start press, so pause_pad keeps the player it last held. Returns 0 when
// a menu or card message is already up.
s32 show_pause_menu() {
    if (menu_on || mcard_msg_active) return 0;
    open_pause_menu();
    return 1;
}

// The upper corner of the box comes first, then the lower one. World is null if creation fails,
// which error_display_open checks.
void create_empty_world() {
    RwBBox box = {{100.0f, 100.0f, 100.0f}, {-100.0f, -100.0f, -100.0f}};
    World = RpWorldCreate(&box);
}
