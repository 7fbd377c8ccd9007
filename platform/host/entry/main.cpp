// The host entry of the game executable: command line, window, and the frame loop.
// Until the game's kernel runs here, each frame is a cleared 640x480 frame texture.
#include "platform/host/HostEvents.h"
#include "platform/host/HostGL.h"
#include "platform/host/HostOptions.h"
#include "platform/host/HostPaths.h"
#include "platform/host/HostScreenshot.h"
#include "platform/host/HostVideo.h"
#include "platform/os/OSReset.h"
#include "platform/os/OSSettings.h"
#include "platform/pad/PadHost.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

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

int run(const host::Options& options) {
    host::events_init();
    if (!host::video_open({.headless = options.headless})) return 1;
    FrameTarget target;
    if (!make_frame_target(&target)) {
        std::fprintf(stderr, "error: cannot make the frame buffer\n");
        host::video_close();
        return 1;
    }
    std::string message;
    if (options.screenshot_every && !host::make_directories(options.screenshot_dir, &message)) {
        std::fprintf(stderr, "error: %s\n", message.c_str());
        free_frame_target(&target);
        host::video_close();
        return 1;
    }

    using Clock = std::chrono::steady_clock;
    const auto frame_time = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(options.tv_format == host::TvFormat::pal ? 1.0 / 50 : 1.0 / 60));
    auto deadline = Clock::now() + frame_time;

    int status = 0;
    for (u64 frame = 1;; ++frame) {
        host::events_pump();
        if (host::quit_requested()) break;

        glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
        glViewport(0, 0, kFrameWidth, kFrameHeight);
        glClearColor(0.10f, 0.14f, 0.24f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);

        if (options.screenshot_every && frame % options.screenshot_every == 0 &&
            !host::save_screenshot(target.texture, kFrameWidth, kFrameHeight,
                                   host::screenshot_path(options.screenshot_dir, frame), &message)) {
            std::fprintf(stderr, "error: %s\n", message.c_str());
            status = 1;
            break;
        }
        host::video_present_texture(target.texture, kFrameWidth, kFrameHeight);
        if (options.frames && frame >= options.frames) break;

        if (!options.headless) {
            const auto now = Clock::now();
            if (now < deadline) std::this_thread::sleep_until(deadline);
            // After a stall (a dragged window, a debugger) start afresh instead of racing to catch up.
            deadline = now > deadline + frame_time ? now + frame_time : deadline + frame_time;
        }
    }
    free_frame_target(&target);
    host::video_close();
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
    OSResetSetArguments(argc, argv);
    if (options.headless) {
        pad_host_set_keyboard_enabled(false);
        pad_host_set_controllers_enabled(false);
    }
    if (!options.input_file.empty() && !pad_host_load_script(options.input_file.c_str())) return 2;
    if (!options.record_input_file.empty() && !pad_host_record_to(options.record_input_file.c_str()))
        return 2;
    const int status = run(options);
    pad_host_shutdown();
    return status;
}
