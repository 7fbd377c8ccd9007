/*
 * Runs the command-line parser on made-up argument lists and checks the options, exit status and
 * message it returns. A good line gives run = true and fills the Options. A bad one gives status 2
 * with a one-line error and leaves the Options alone, while --help also stops the run but with
 * status 0. The message is returned in the result, so the tests can read it without starting the
 * game.
 */
#include "platform/host/HostOptions.h"
#include "platform/host/HostPaths.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

// Puts a program name first, as in a real argv; the parser skips that entry, whereas a stray word
// after it is an error.
host::ParseResult parse(std::initializer_list<const char*> args, host::Options* out) {
    std::vector<const char*> argv{"game"};
    argv.insert(argv.end(), args);
    return host::parse_options(static_cast<int>(argv.size()), argv.data(), out);
}

// Zero in frames, screenshot_every and reset_at is what an option that was not given leaves
// behind. The disc folder is looked for next to the executable.
TEST(HostOptions, DefaultsWithNoArguments) {
    host::Options o;
    const host::ParseResult r = parse({}, &o);
    ASSERT_TRUE(r.run);
    EXPECT_EQ(o.disc_dir, host::executable_dir() + "/disc");
    EXPECT_EQ(o.cards_dir, host::default_cards_dir());
    EXPECT_FALSE(o.headless);
    EXPECT_EQ(o.frames, 0u);
    EXPECT_TRUE(o.input_file.empty());
    EXPECT_TRUE(o.record_input_file.empty());
    EXPECT_EQ(o.screenshot_every, 0u);
    EXPECT_FALSE(o.seed_given);
    EXPECT_EQ(o.language, host::Language::english);
    EXPECT_EQ(o.tv_format, host::TvFormat::ntsc);
    EXPECT_EQ(o.sound_mode, host::SoundMode::stereo);
    EXPECT_TRUE(o.trace.empty());
    EXPECT_EQ(o.reset_at, 0u);
    EXPECT_FALSE(o.end_on_reset);
}

// Sets each option to something other than its default. --screenshot-every takes two values, the
// interval and the folder, and the seed is the largest that fits in 32 bits.
TEST(HostOptions, EveryOptionGiven) {
    host::Options o;
    const host::ParseResult r =
        parse({"--disc", "/d", "--cards", "/c", "--headless", "--frames", "120", "--input",
               "in.txt", "--record-input", "out.txt", "--screenshot-every", "60", "shots",
               "--seed", "4294967295", "--language", "italian", "--tv-format", "eurgb60",
               "--sound-mode", "surround", "--trace", "procs,files", "--trace", "heap",
               "--reset-at", "120", "--end-on-reset"},
              &o);
    ASSERT_TRUE(r.run) << r.message;
    EXPECT_EQ(o.disc_dir, "/d");
    EXPECT_EQ(o.cards_dir, "/c");
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 120u);
    EXPECT_EQ(o.input_file, "in.txt");
    EXPECT_EQ(o.record_input_file, "out.txt");
    EXPECT_EQ(o.screenshot_every, 60u);
    EXPECT_EQ(o.screenshot_dir, "shots");
    EXPECT_TRUE(o.seed_given);
    EXPECT_EQ(o.seed, 4294967295u);
    EXPECT_EQ(o.language, host::Language::italian);
    EXPECT_EQ(o.tv_format, host::TvFormat::eurgb60);
    EXPECT_EQ(o.sound_mode, host::SoundMode::surround);
    // Names are split at commas, and a second --trace adds to the list instead of replacing it.
    EXPECT_EQ(o.trace, (std::vector<std::string>{"procs", "files", "heap"}));
    EXPECT_TRUE(host::trace_enabled(o, "procs"));
    // Names must match whole; a leading part such as "proc" does not count.
    EXPECT_FALSE(host::trace_enabled(o, "proc"));
    EXPECT_EQ(o.reset_at, 120u);
    EXPECT_TRUE(o.end_on_reset);
}

TEST(HostOptions, NumbersAreDecimal) {
    host::Options o;
    // Read as octal, "010" would be 8.
    ASSERT_TRUE(parse({"--frames", "010", "--seed", "0"}, &o).run); // not octal
    EXPECT_EQ(o.frames, 10u);
    // The separate flag is what tells a given seed of 0 from no seed.
    EXPECT_TRUE(o.seed_given);
    EXPECT_EQ(o.seed, 0u);
}

// Tries the names of the three console settings, with "Italian" and "PAL" showing that case does
// not matter.
TEST(HostOptions, ConsoleSettingNames) {
    struct Case {
        const char* option;
        const char* value;
        // Held as an int so that one table can serve three enum types.
        int expected;
    };
    const Case cases[] = {
        {"--language", "english", int(host::Language::english)},
        {"--language", "german", int(host::Language::german)},
        {"--language", "french", int(host::Language::french)},
        {"--language", "spanish", int(host::Language::spanish)},
        {"--language", "Italian", int(host::Language::italian)},
        {"--tv-format", "ntsc", int(host::TvFormat::ntsc)},
        {"--tv-format", "PAL", int(host::TvFormat::pal)},
        {"--tv-format", "mpal", int(host::TvFormat::mpal)},
        {"--tv-format", "eurgb60", int(host::TvFormat::eurgb60)},
        {"--sound-mode", "mono", int(host::SoundMode::mono)},
        {"--sound-mode", "stereo", int(host::SoundMode::stereo)},
        {"--sound-mode", "surround", int(host::SoundMode::surround)},
    };
    for (const Case& c : cases) {
        host::Options o;
        ASSERT_TRUE(parse({c.option, c.value}, &o).run) << c.option << " " << c.value;
        const std::string option = c.option;
        // Picks the field that belongs to the option under test, so a value stored in the wrong
        // field fails.
        const int got = option == "--language"    ? int(o.language)
                        : option == "--tv-format" ? int(o.tv_format)
                                                  : int(o.sound_mode);
        EXPECT_EQ(got, c.expected) << c.option << " " << c.value;
    }
}

TEST(HostOptions, BadCommandLinesExitWithStatus2AndOneLine) {
    // Covers unknown names, numbers with a sign, prefix or trailing letters, missing values,
    // out-of-range numbers and stray words. 4294967296 is one more than a 32-bit seed can hold,
    // and "--screenshot-every 60" lacks its folder.
    const std::vector<std::vector<const char*>> cases = {
        {"--tv-format", "bogus"},
        {"--language", "klingon"},
        {"--sound-mode", "quad"},
        {"--frames", "-5"},  // strtoull would wrap this
        {"--frames", "0x10"},
        {"--frames", "12abc"},
        {"--frames"},
        {"--seed", "4294967296"},
        {"--seed", "-1"},
        {"--screenshot-every", "60"},
        {"--screenshot-every", "0", "dir"},
        {"--screenshot-every", "x", "dir"},
        {"--reset-at", "0"}, // frames count from 1
        {"--reset-at", "x"},
        {"--no-such-option"},
        {"stray"},
    };
    for (const auto& args : cases) {
        std::vector<const char*> argv{"game"};
        argv.insert(argv.end(), args.begin(), args.end());
        host::Options o;
        // A marker for the check at the end of the loop: a failed parse must not write to the
        // caller's options, not even defaults.
        o.disc_dir = "untouched";
        const host::ParseResult r =
            host::parse_options(static_cast<int>(argv.size()), argv.data(), &o);
        // Labels a failure with the option and its value; some cases have no second argument.
        const std::string what = args[0] + std::string(args.size() > 1 ? args[1] : "");
        EXPECT_FALSE(r.run) << what;
        EXPECT_EQ(r.exit_status, 2) << what;
        // rfind with start position 0 can match at the beginning alone, so this tests for the
        // prefix.
        EXPECT_EQ(r.message.rfind("error: ", 0), 0u) << r.message;
        EXPECT_EQ(r.message.find('\n'), std::string::npos) << r.message;
        EXPECT_EQ(o.disc_dir, "untouched") << what;
    }
}

// The message must name the option and also list accepted values: "eurgb60" was not typed, so it
// can come just from that list.
TEST(HostOptions, BadValueMessageNamesTheOptionAndChoices) {
    host::Options o;
    const host::ParseResult r = parse({"--tv-format", "bogus"}, &o);
    EXPECT_NE(r.message.find("--tv-format"), std::string::npos) << r.message;
    EXPECT_NE(r.message.find("eurgb60"), std::string::npos) << r.message;
}

TEST(HostOptions, HelpExitsWithStatus0AndListsOptions) {
    host::Options o;
    const host::ParseResult r = parse({"--help"}, &o);
    // Help is not an error, but the game must not start either, so run is false with status 0 and
    // the help text is in the message.
    EXPECT_FALSE(r.run);
    EXPECT_EQ(r.exit_status, 0);
    for (const char* name : {"--disc", "--cards", "--headless", "--frames", "--input",
                             "--record-input", "--screenshot-every", "--seed", "--language",
                             "--tv-format", "--sound-mode", "--trace"})
        EXPECT_NE(r.message.find(name), std::string::npos) << name;
}

} // namespace
