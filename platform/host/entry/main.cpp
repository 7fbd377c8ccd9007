// The host entry of the game executable: command line, window, and the frame loop.
// Until the game's kernel runs here, each frame is a cleared 640x480 frame texture, shown and
// paced by the video layer; the reset watch runs, and a reset leaves through the reset path.
// F12 is the reset button in a window.
#include "platform/host/HostEvents.h"
#include "platform/host/HostGL.h"
#include "platform/host/HostOptions.h"
#include "platform/host/HostPaths.h"
#include "platform/host/HostScreenshot.h"
#include "platform/host/HostVideo.h"
#include "kernel/gcInit.h"
#include "kernel/gcutils.h"
#include "platform/os/OSReport.h"
#include "platform/os/OSReset.h"
#include "platform/os/OSSettings.h"
#include "platform/os/OSTime.h"
#include "platform/os/ResetButton.h"
#include "platform/dvd/DvdDisc.h"
#include "platform/pad/PadHost.h"
#include "platform/vi/ViRetrace.h"

#include <SDL2/SDL_scancode.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kFrameWidth = 640;
constexpr int kFrameHeight = 480;

struct FrameTarget {
    GLuint texture = 0;
    GLuint fbo = 0;
};

bool make_frame_target(FrameTarget* t) {
    glGenTextures(1, &t->texture);
    glBindTexture(GL_TEXTURE_2D, t->texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kFrameWidth, kFrameHeight, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &t->fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->texture, 0);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void free_frame_target(FrameTarget* t) {
    glDeleteFramebuffers(1, &t->fbo);
    glDeleteTextures(1, &t->texture);
}

// What the present hook and the host's shutdown at a reset work on.
FrameTarget g_target;
GLuint g_black = 0; // a 1x1 black texture, shown while the video is black

void present_frame(const void* xfb, BOOL black) {
    const FrameTarget* t = static_cast<const FrameTarget*>(xfb);
    if (black || !t)
        host::video_present_texture(g_black, 1, 1);
    else
        host::video_present_texture(t->texture, kFrameWidth, kFrameHeight);
}

void close_host() {
    vi_set_present_hook(nullptr);
    glDeleteTextures(1, &g_black);
    g_black = 0;
    free_frame_target(&g_target);
    host::video_close();
    pad_host_shutdown();
}

int run(const host::Options& options) {
    host::events_init();
    if (!host::video_open({.headless = options.headless})) return 1;
    if (!make_frame_target(&g_target)) {
        std::fprintf(stderr, "error: cannot make the frame buffer\n");
        host::video_close();
        return 1;
    }
    std::string message;
    if (options.screenshot_every && !host::make_directories(options.screenshot_dir, &message)) {
        std::fprintf(stderr, "error: %s\n", message.c_str());
        free_frame_target(&g_target);
        host::video_close();
        return 1;
    }
    const u8 black_texel[4] = {0, 0, 0, 255};
    glGenTextures(1, &g_black);
    glBindTexture(GL_TEXTURE_2D, g_black);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, black_texel);

    // Headless runs are not paced: time moves one field per retrace, so they run the same
    // frame for frame, alarms included.
    if (options.headless) OSClockSetManual(OSGetTime());
    vi_host_set_paced(!options.headless);
    VIInit();
    vi_set_present_hook(present_frame);
    OSResetSetHostShutdown(close_host);
    OSResetButtonSetKey(options.headless ? -1 : SDL_SCANCODE_F12);
    gc_start_reset_watch();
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
        glBindFramebuffer(GL_FRAMEBUFFER, g_target.fbo);
        glViewport(0, 0, kFrameWidth, kFrameHeight);
        glClearColor(0.10f, 0.14f, 0.24f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        const bool shot_failed =
            options.screenshot_every && frame % options.screenshot_every == 0 &&
            !host::save_screenshot(g_target.texture, kFrameWidth, kFrameHeight,
                                   host::screenshot_path(options.screenshot_dir, frame), &message);
        gc_release_renderpipe();
        if (shot_failed) {
            std::fprintf(stderr, "error: %s\n", message.c_str());
            status = 1;
            break;
        }

        VISetNextFrameBuffer(&g_target);
        if (frame == 1) VISetBlack(FALSE);
        VIFlush();
        VIWaitForRetrace(); // shows the frame; paces a window
        if (options.frames && frame >= options.frames) break;
    }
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
