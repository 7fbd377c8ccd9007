// The host entry of the game executable: the PC's set-up (command line, console settings,
// window, disc, scripted input), then the game's own start-up and main loop. Around each pass
// the host pumps events, presses the scripted reset button, writes screenshots and counts the
// frames; F12 is the reset button in a window.
#include "platform/audio/AudioOut.h"
#include "platform/host/HostEvents.h"
#include "platform/host/HostOptions.h"
#include "platform/host/HostPaths.h"
#include "platform/host/HostScreenshot.h"
#include "platform/host/HostVideo.h"
#include "kernel/gcutils.h"
#include "kernel/main.h"
#include "kernel/qx_proc.h"
#include "platform/gx/GX.h"
#include "platform/gx/GXFrame.h"
#include "platform/gx/GXVideoOut.h"
#include "platform/os/OSReport.h"
#include "platform/os/OSReset.h"
#include "platform/os/OSSettings.h"
#include "platform/os/OSTime.h"
#include "platform/os/ResetButton.h"
#include "platform/card/CardHost.h"
#include "platform/dvd/DvdDisc.h"
#include "platform/pad/PadHost.h"
#include "platform/vi/ViRetrace.h"
#include "render/gcdisplay.h"
#include "render/image.h"
#include "render/tga.h"

#include <SDL2/SDL_scancode.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

const host::Options* g_options = nullptr;
u64 g_frame = 0;
int g_status = 0;
bool g_trace_procs = false;
u32 g_retraces = 0;

void close_host() {
    vi_set_present_hook(nullptr);
    gx_video_out_shutdown();
    gx_shutdown();
    host::video_close();
    pad_host_shutdown();
    audio::host_shutdown();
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
    const bool ok = tga_write_file(image, path.c_str()) != nullptr;
    tga_image_destroy(image);
    if (!ok) *message = "cannot write " + path;
    return ok;
}

s32 before_pass() {
    ++g_frame;
    host::events_pump();
    if (host::quit_requested()) return 1;
    if (g_frame == g_options->reset_at) {
        OSReport("game: frame %llu: reset button pressed\n",
                 static_cast<unsigned long long>(g_frame));
        OSResetButtonPressOnce();
    }
    if (check_gc_reset())
        OSReport("game: frame %llu: reset requested, leaving through the reset path\n",
                 static_cast<unsigned long long>(g_frame));
    return 0;
}

s32 after_pass() {
    // A pass that showed no frame (no world yet) still takes one retrace: a window is not
    // driven flat out, and headless time keeps following the passes.
    if (VIGetRetraceCount() == g_retraces) VIWaitForRetrace();
    g_retraces = VIGetRetraceCount();
    if (g_trace_procs) qxproc_trace_print();
    const host::Options& o = *g_options;
    if (o.screenshot_every && g_frame % o.screenshot_every == 0) {
        std::string message;
        if (!save_screenshot(host::screenshot_path(o.screenshot_dir, g_frame), &message)) {
            std::fprintf(stderr, "error: %s\n", message.c_str());
            g_status = 1;
            return 1;
        }
    }
    return o.frames && g_frame >= o.frames ? 1 : 0;
}

int run(const host::Options& options) {
    g_options = &options;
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
    audio::host_use_device(!options.headless); // headless: mixed on the retraces, never played
    VIInit();
    vi_set_present_hook(gx_present_vi);
    OSResetSetHostShutdown(close_host);
    OSResetButtonSetKey(options.headless ? -1 : SDL_SCANCODE_F12);

    g_trace_procs = host::trace_enabled(options, "procs");
    qxproc_trace_enable(g_trace_procs);
    startup_trace_enable(g_trace_procs || host::trace_enabled(options, "startup"));
    if (options.seed_given) main_set_random_seed(options.seed);
    main_set_host_hooks(before_pass, after_pass);
    const auto started = std::chrono::steady_clock::now();
    const s32 game_status = game_main();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (g_trace_procs) qxproc_trace_print();
    OSReport("game: %llu frames in %.2f s, %.1f frames per second\n", static_cast<unsigned long long>(g_frame),
                seconds, seconds > 0 ? double(g_frame) / seconds : 0.0);
    if (game_status != 0) g_status = game_status;

    OSResetSetHostShutdown(nullptr);
    close_host();
    return g_status;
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
    card::set_root(options.cards_dir);
    OSReport("game: memory cards in %s: slot A: %s; slot B: %s\n", options.cards_dir.c_str(),
             card::describe_slot(CARD_SLOT_A).c_str(), card::describe_slot(CARD_SLOT_B).c_str());
    set_reset_arguments(argc, argv, options);
    if (options.headless) {
        pad_host_set_keyboard_enabled(false);
        pad_host_set_controllers_enabled(false);
    }
    if (!options.input_file.empty() && !pad_host_load_script(options.input_file.c_str())) return 2;
    if (!options.record_input_file.empty() &&
        !pad_host_record_to(options.record_input_file.c_str()))
        return 2;
    const int status = run(options);
    pad_host_shutdown(); // also when the window never opened
    return status;
}
