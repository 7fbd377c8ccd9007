/*
 * Declares the options to CLI11, parses into local values and hands them over as one Options
 * record. Numbers and named choices first arrive as text: to_number converts the former strictly,
 * while the latter are checked against name tables and then looked up. Failures in either stage
 * travel as CLI::Error exceptions and end up in the ParseResult. The caller's Options is written
 * on success only, so after help or an error it is as it was.
 */
#include "platform/host/HostOptions.h"

#include "platform/host/HostPaths.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <limits>
#include <map>

namespace host {
namespace {

// Keys must be lower case, because lookup lowers the user's text before it searches.
template <typename E>
using NameTable = std::map<std::string, E>;

const NameTable<Language> kLanguages = {{"english", Language::english},
                                        {"german", Language::german},
                                        {"french", Language::french},
                                        {"spanish", Language::spanish},
                                        {"italian", Language::italian}};
const NameTable<TvFormat> kTvFormats = {{"ntsc", TvFormat::ntsc},
                                        {"pal", TvFormat::pal},
                                        {"mpal", TvFormat::mpal},
                                        {"eurgb60", TvFormat::eurgb60}};
const NameTable<SoundMode> kSoundModes = {
    {"mono", SoundMode::mono}, {"stereo", SoundMode::stereo}, {"surround", SoundMode::surround}};

template <typename E>
std::vector<std::string> names_of(const NameTable<E>& table) {
    std::vector<std::string> names;
    for (const auto& [name, value] : table) names.push_back(name);
    return names;
}

template <typename E>
E lookup(const NameTable<E>& table, const std::string& name) {
    // The defaults pass through here too, so they must be keys of their table; at() throws on an
    // unknown name.
    return table.at(CLI::detail::to_lower(name)); // the check already matched it, ignoring case
}

// Newlines become blanks before the trimming, so a trailing newline goes as well: "a\nb\n" becomes
// "a b".
std::string one_line(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Plain decimal only: strtoull would take "-5" (wrapped), "010" (octal) and "0x10".
template <typename T>
T to_number(const std::string& option, const std::string& text, T min) {
    T value{};
    const char* end = text.data() + text.size();
    // from_chars skips no blanks and takes no plus sign, and for unsigned types no minus. Text
    // left over, as in "12x", shows as ptr short of end, and overflow shows in ec: 4294967296 is
    // refused for a u32. "010" reads as 10.
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || value < min)
        throw CLI::ValidationError(option, "N must be a whole number from " + std::to_string(min) +
                                               " to " +
                                               std::to_string(std::numeric_limits<T>::max()) +
                                               ", not '" + text + "'");
    return value;
}

} // namespace

ParseResult parse_options(int argc, const char* const* argv, Options* out) {
    Options o;
    o.disc_dir = default_disc_dir();
    o.cards_dir = default_cards_dir();

    // These start with the defaults, which capture_default_str copies into the help text; the
    // value is looked up after parsing whether or not the option was given.
    std::string language = "english", tv_format = "ntsc", sound_mode = "stereo";
    // Kept as text so that to_number judges them by its stricter rules instead of CLI11's own
    // conversion.
    std::string frames, seed_text, reset_at;
    // A pair makes the option take two values, N and then DIR.
    std::pair<std::string, std::string> screenshots;
    std::vector<std::string> trace;

    CLI::App app{"A 3D one-on-one fighting game.", argc > 0 && argv[0] ? argv[0] : "game"};
    app.add_option("--disc", o.disc_dir, "Folder holding the game disc")
        ->capture_default_str()
        ->type_name("DIR");
    app.add_option("--cards", o.cards_dir,
                   "Folder of the memory cards (its folders card-a and card-b are slots A and B)")
        ->capture_default_str()
        ->type_name("DIR");
    app.add_flag("--headless", o.headless, "No window, no pacing, no audio device");
    app.add_option("--frames", frames, "Stop after N frames (0: run until closed)")
        ->type_name("N");
    app.add_option("--input", o.input_file, "Scripted controller input")->type_name("FILE");
    app.add_option("--record-input", o.record_input_file, "Record controller input to FILE")
        ->type_name("FILE");
    // The handle is kept so that count() can tell after parsing whether the option was given.
    CLI::Option* shots =
        app.add_option("--screenshot-every", screenshots, "Write a screenshot every N frames into DIR")
            ->type_name("N DIR");
    CLI::Option* seed = app.add_option("--seed", seed_text, "Seed of the random numbers")->type_name("N");
    app.add_option("--language", language, "Console language")
        ->check(CLI::IsMember(names_of(kLanguages), CLI::ignore_case))
        ->capture_default_str();
    app.add_option("--tv-format", tv_format, "Console TV format")
        ->check(CLI::IsMember(names_of(kTvFormats), CLI::ignore_case))
        ->capture_default_str();
    app.add_option("--sound-mode", sound_mode, "Console sound mode")
        ->check(CLI::IsMember(names_of(kSoundModes), CLI::ignore_case))
        ->capture_default_str();
    app.add_option("--trace", trace, "Trace these (comma-separated names, e.g. procs)")
        ->delimiter(',')
        ->type_name("WHAT");

    app.add_option("--reset-at", reset_at,
                   "Press the reset button at frame N (the program started again runs without it)")
        ->type_name("N");
    app.add_flag("--end-on-reset", o.end_on_reset,
                 "A reset ends the program instead of starting it again");

    ParseResult result;
    try {
        app.parse(argc, argv);
        // Converted only when given, since the empty text of an absent option would be refused.
        // This happens inside the try block so that a bad number is reported like any other bad
        // option.
        if (app.count("--frames") > 0) o.frames = to_number<u64>("--frames", frames, 0);
        // The least value is 1 because 0 in the record means never.
        if (app.count("--reset-at") > 0) o.reset_at = to_number<u64>("--reset-at", reset_at, 1);
        if (seed->count() > 0) o.seed = to_number<u32>("--seed", seed_text, 0);
        if (shots->count() > 0) {
            // Zero is refused here, as it stands for no screenshots.
            o.screenshot_every = to_number<u32>("--screenshot-every", screenshots.first, 1);
            if (screenshots.second.empty())
                throw CLI::ValidationError("--screenshot-every", "DIR must not be empty");
            o.screenshot_dir = screenshots.second;
        }
    } catch (const CLI::CallForHelp&) {
        // Help requests are exceptions derived from CLI::Error too, so their handlers must come
        // before the general one, or --help would end with status 2.
        result.message = app.help();
        result.exit_status = 0;
        return result;
    } catch (const CLI::CallForAllHelp&) {
        result.message = app.help("", CLI::AppFormatMode::All);
        result.exit_status = 0;
        return result;
    } catch (const CLI::Error& e) {
        result.message = one_line(std::string("error: ") + e.what() + " (see --help)");
        result.exit_status = 2;
        return result;
    }

    // Tells "--seed 0" apart from no seed, as both leave seed at 0.
    o.seed_given = seed->count() > 0;
    o.language = lookup(kLanguages, language);
    o.tv_format = lookup(kTvFormats, tv_format);
    o.sound_mode = lookup(kSoundModes, sound_mode);
    // Empty names, such as one between two commas, are dropped.
    for (std::string& name : trace)
        if (!name.empty()) o.trace.push_back(std::move(name));
    *out = std::move(o);
    result.run = true;
    return result;
}

bool trace_enabled(const Options& options, std::string_view name) {
    // The match is exact, including case, unlike the named choices above.
    return std::find(options.trace.begin(), options.trace.end(), name) != options.trace.end();
}

} // namespace host
