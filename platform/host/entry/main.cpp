// The host entry of the game executable: command line, window, and the frame loop.
// Until the game's kernel runs here, the entry makes the start-up steps that exist: the memory
// system, the boot display (the loading picture, and the 50/60 Hz question on 50 Hz television
// systems), the game speed; then each frame draws the loading picture again through GX into
// the boot display's frame buffers, shown and paced by the video layer. The reset watch runs,
// and a reset leaves through the reset path. F12 is the reset button in a window.
#include "platform/host/HostEvents.h"
#include "platform/host/HostOptions.h"
#include "platform/host/HostPaths.h"
#include "platform/host/HostScreenshot.h"
#include "platform/host/HostVideo.h"
#include "kernel/gcInit.h"
#include "kernel/gcutils.h"
#include "kernel/jqMem.h"
#include "kernel/jqMemHeap.h"
#include "kernel/main.h"
#include "platform/gx/GX.h"
#include "platform/gx/GXFrame.h"
#include "platform/gx/GXVideoOut.h"
#include "platform/os/OSReport.h"
#include "platform/os/OSReset.h"
#include "platform/os/OSSettings.h"
#include "platform/os/OSTime.h"
#include "platform/os/ResetButton.h"
#include "platform/dvd/DvdDisc.h"
#include "platform/pad/PadHost.h"
#include "platform/vi/ViRetrace.h"
#include "render/gcdisplay.h"
#include "render/image.h"
#include "render/tga.h"

#include <SDL2/SDL_scancode.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

void close_host() {
    vi_set_present_hook(nullptr);
    gx_video_out_shutdown();
    gx_shutdown();
    host::video_close();
    pad_host_shutdown();
}

// The frame last copied for display, read back and written through the game's TGA writer.
bool save_screenshot(const std::string& path, std::string* message) {
    std::vector<u8> rgb;
    int w = 0, h = 0;
    if (!gx_read_frame_rgb(&rgb, &w, &h)) {
        *message = "no frame to read back for " + path;
        return false;
    }
    TgaImage* image = tga_image_create(w, h, 32);
    for (size_t i = 0, n = size_t(w) * h; i < n; ++i) {
        image->pixels[i * 4] = rgb[i * 3];
        image->pixels[i * 4 + 1] = rgb[i * 3 + 1];
        image->pixels[i * 4 + 2] = rgb[i * 3 + 2];
        image->pixels[i * 4 + 3] = 255;
    }
    const bool ok = ImageWriteTGA(image, path.c_str()) != nullptr;
    tga_image_destroy(image);
    if (!ok) *message = "cannot write " + path;
    return ok;
}

// The start-up steps of the game's main that exist so far: the memory system and its heaps,
// the picture's default position, the boot display with the loading picture, the game speed.
bool start_game(std::string* message) {
    if (!jqMemSystemCreate(jqMemSystemGetAvailSize(), nullptr) || !jqMemHeapInit()) {
        *message = "cannot make the game's heaps";
        return false;
    }
    gc_movie_start();
    tile_image(loading_image);
    gc_native_display_init();
    gc_grab_renderpipe();
    gc_native_display_render_image();
    gc_release_renderpipe();
    game_speed = refresh_rate() == 50 ? 1.2f : 1.0f;
    OSReport("game: display at %d Hz, game speed %.1f\n", int(refresh_rate()), f64(game_speed));
    return true;
}

void draw_frame(u64 frame) {
    const GXRenderModeObj* rm = gc_native_display.mode;
    GXSetViewport(0, 0, rm->fbWidth, rm->efbHeight, 0, 1);
    GXSetCopyClear(Black, 0xFFFFFF);
    render_image();
    void* xfb = (frame & 1) ? gc_native_display.xfb2 : gc_native_display.xfb1;
    GXCopyDisp(xfb, GX_TRUE);
    GXDrawDone();
    VISetNextFrameBuffer(xfb);
}

int run(const host::Options& options) {
    host::events_init();
    if (!host::video_open({.headless = options.headless})) return 1;
    std::string message;
    if (options.screenshot_every && !host::make_directories(options.screenshot_dir, &message)) {
        std::fprintf(stderr, "error: %s\n", message.c_str());
        host::video_close();
        return 1;
    }

    // Headless runs are not paced: time moves one field per retrace, so they run the same
    // frame for frame, alarms included.
    if (options.headless) OSClockSetManual(OSGetTime());
    vi_host_set_paced(!options.headless);
    VIInit();
    vi_set_present_hook(gx_present_vi);
    OSResetSetHostShutdown(close_host);
    OSResetButtonSetKey(options.headless ? -1 : SDL_SCANCODE_F12);
    gc_start_reset_watch();
    if (!start_game(&message)) {
        std::fprintf(stderr, "error: %s\n", message.c_str());
        OSResetSetHostShutdown(nullptr);
        close_host();
        return 1;
    }
    hardware_init();

    int status = 0;
    for (u64 frame = 1;; ++frame) {
        host::events_pump();
        if (host::quit_requested()) break;
        if (frame == options.reset_at) {
            OSReport("game: frame %llu: reset button pressed\n", static_cast<unsigned long long>(frame));
            OSResetButtonPressOnce();
        }
        // The game's main loop will make the same check each pass.
        if (check_gc_reset()) {
            OSReport("game: frame %llu: reset requested, leaving through the reset path\n",
                     static_cast<unsigned long long>(frame));
            handle_reset_switch(); // does not come back
        }

        gc_grab_renderpipe();
        draw_frame(frame);
        const bool shot_failed =
            options.screenshot_every && frame % options.screenshot_every == 0 &&
            !save_screenshot(host::screenshot_path(options.screenshot_dir, frame), &message);
        gc_release_renderpipe();
        if (shot_failed) {
            std::fprintf(stderr, "error: %s\n", message.c_str());
            status = 1;
            break;
        }

        VIFlush();
        VIWaitForRetrace(); // shows the frame; paces a window
        if (options.frames && frame >= options.frames) break;
    }
    gc_native_display_shutdown();
    OSResetSetHostShutdown(nullptr);
    close_host();
    return status;
}

// The console's own settings come from the command line.
void apply_console_settings(const host::Options& options) {
    static constexpr u8 kLanguage[] = {OS_LANG_ENGLISH, OS_LANG_GERMAN, OS_LANG_FRENCH,
                                       OS_LANG_SPANISH, OS_LANG_ITALIAN};
    static constexpr u32 kSoundMode[] = {OS_SOUND_MODE_MONO, OS_SOUND_MODE_STEREO,
                                         OS_SOUND_MODE_SURROUND};
    OSSettingsSetLanguage(kLanguage[static_cast<int>(options.language)]);
    OSSettingsSetSoundMode(kSoundMode[static_cast<int>(options.sound_mode)]);
    OSSetEuRgb60Mode(options.tv_format == host::TvFormat::eurgb60 ? 1 : 0);
    static constexpr u32 kTvFormat[] = {VI_NTSC, VI_PAL, VI_MPAL, VI_EURGB60};
    vi_host_set_console_format(kTvFormat[static_cast<int>(options.tv_format)]);
}

// A reset starts the program again with its command line, less a scripted reset press (it
// belongs to the run it was given to); with --end-on-reset a reset ends the program.
void set_reset_arguments(int argc, char** argv, const host::Options& options) {
    if (options.end_on_reset) return;
    std::vector<const char*> args;
    for (int i = 0; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--reset-at") {
            ++i;
            continue;
        }
        if (a.substr(0, 11) == "--reset-at=") continue;
        args.push_back(argv[i]);
    }
    OSResetSetArguments(static_cast<int>(args.size()), args.data());
}

} // namespace

int main(int argc, char** argv) {
    host::Options options;
    const host::ParseResult parsed = host::parse_options(argc, argv, &options);
    if (!parsed.run) {
        std::fputs(parsed.message.c_str(), parsed.exit_status == 0 ? stdout : stderr);
        std::fputc('\n', parsed.exit_status == 0 ? stdout : stderr);
        return parsed.exit_status;
    }
    apply_console_settings(options);
    dvd::disc_set_root(options.disc_dir);
    set_reset_arguments(argc, argv, options);
    if (options.headless) {
        pad_host_set_keyboard_enabled(false);
        pad_host_set_controllers_enabled(false);
    }
    if (!options.input_file.empty() && !pad_host_load_script(options.input_file.c_str())) return 2;
    if (!options.record_input_file.empty() && !pad_host_record_to(options.record_input_file.c_str()))
        return 2;
    const int status = run(options);
    pad_host_shutdown(); // also when the window never opened
    return status;
}
