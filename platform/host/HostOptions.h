#pragma once
// The game's command line, parsed into a plain record.
#include "platform/os/OSTypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace host {

enum class Language { english, german, french, spanish, italian };
enum class TvFormat { ntsc, pal, mpal, eurgb60 };
enum class SoundMode { mono, stereo, surround };

struct Options {
    std::string disc_dir;          // default: the built-in disc beside the executable
    std::string cards_dir;         // default: the user's data folder
    bool headless = false;
    u64 frames = 0;                // stop after this many frames; 0 runs until closed
    std::string input_file;        // scripted controller input
    std::string record_input_file; // where to record controller input
    u32 screenshot_every = 0;      // 0: no screenshots
    std::string screenshot_dir;
    bool seed_given = false;
    u32 seed = 0;
    Language language = Language::english;
    TvFormat tv_format = TvFormat::ntsc;
    SoundMode sound_mode = SoundMode::stereo;
    std::vector<std::string> trace; // names such as "procs"
    u64 reset_at = 0;               // press the reset button at this frame (1 on); 0: never
    bool end_on_reset = false;      // a reset ends the program instead of starting it again
};

struct ParseResult {
    bool run = false;    // false: print message and exit with exit_status
    int exit_status = 0; // 0 after --help, 2 on a bad command line
    std::string message; // the help text, or a one-line error
};

// Parses argv[1..argc-1]; argv[0] names the program in the help text. Never prints or exits.
ParseResult parse_options(int argc, const char* const* argv, Options* out);

bool trace_enabled(const Options& options, std::string_view name);

} // namespace host
