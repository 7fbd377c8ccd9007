// Mutation run over the input-script reader. Seeds: scripts as the recorder writes them (random
// states through the line formatter) and the documented example. What the reader accepts is a
// script the formatter writes back to the same lines; what it refuses names the file and line.
#include "platform/pad/InputScript.h"
#include "tests/support/Fuzz.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

namespace {

using pad::PortState;
using pad::ScriptLine;

// Builds twelve lines in the order the reader demands: the port is i % 4, so each port gets three
// lines, and the frame number never goes down. The step of 0 to 29 may be zero, which puts several
// ports in one frame.
std::string recorded_script(fuzz::Mutator& m) {
    std::string text;
    u32 frame = 0;
    for (int i = 0; i < 12; ++i) {
        frame += m.below(30);
        PortState p;
        // A port in error keeps its buttons, sticks and triggers at their defaults, because the
        // reader refuses an error byte next to live input.
        if (m.chance(15)) {
            p.status.err = m.chance(50) ? -1 : -3;
        } else {
            // 0x1F7F is the twelve named buttons together, so the seeds never set bit 0x0080 or
            // the top three bits.
            p.status.buttons = u16(m.rng()() & 0x1F7F);
            p.status.stick_x = s8(m.rng()());
            p.status.stick_y = s8(m.rng()());
            // Two times in three this is zero, so seeds hold both centred and moved values.
            p.status.cstick_x = s8(m.below(3) ? 0 : m.rng()());
            p.status.cstick_y = s8(m.rng()());
            p.status.trigger_l = u8(m.below(2) ? 0 : m.rng()());
            p.status.trigger_r = u8(m.rng()());
            p.no_motor = m.chance(10);
        }
        text += pad::format_script_line(frame, int(i % 4), p) + "\n";
        // Moves on after port 3; without it a run of zero steps would give port 0 a second line in
        // the same frame, which the reader refuses.
        if (i % 4 == 3) ++frame;
    }
    return text;
}

const char* const kExample = "# example\n"
                             "0   0 -                  # plugged in, idle\n"
                             "10  0 A+UP 0 127 0 0     # A and up held\n"
                             "11  0 -\n"
                             "60  0 - err=-1           # pulled out\n"
                             "90  0 0x0120 -5 5 1 -1 200 7 nomotor\n";

bool same(const ScriptLine& a, const ScriptLine& b) {
    return a.frame == b.frame && a.port == b.port &&
           pad::same_status(a.state.status, b.state.status) && a.state.no_motor == b.state.no_motor;
}

// Proves that accepted lines are ordered, unique per frame and port, and survive a format and
// reread. The ASSERT macros need a void function and return from this one alone, so a caller that
// must stop has to test HasFatalFailure().
void check_accepted(const std::vector<ScriptLine>& lines) {
    std::set<std::pair<u32, int>> seen;
    u32 last = 0;
    std::string again;
    for (const ScriptLine& l : lines) {
        ASSERT_GE(l.port, 0);
        ASSERT_LT(l.port, PAD_MAX_CONTROLLERS);
        // Equal frames are allowed, as several ports may change in one frame.
        ASSERT_GE(l.frame, last) << "lines in frame order";
        last = l.frame;
        ASSERT_TRUE(seen.insert({l.frame, l.port}).second) << "a port once per frame";
        if (l.state.status.err != 0) {
            ASSERT_EQ(l.state.status.buttons, 0);
            ASSERT_EQ(l.state.status.stick_x, 0);
            ASSERT_EQ(l.state.status.trigger_r, 0);
        }
        again += pad::format_script_line(l.frame, l.port, l.state) + "\n";
    }
    // The comparison is between parsed lines and not texts, since comments, spacing and the
    // spelling of a button mask don't come back from the formatter.
    std::vector<ScriptLine> reread;
    std::string error;
    ASSERT_TRUE(pad::parse_input_script(again, "again.pad", &reread, &error)) << error << "\n"
                                                                              << again;
    ASSERT_EQ(reread.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
        ASSERT_TRUE(same(reread[i], lines[i])) << again;
}

TEST(FuzzInputScript, ReaderSeededFromRecordedScripts) {
    // The seed scripts and the mutations draw from this one generator, so changing how many values
    // recorded_script takes shifts every later round.
    fuzz::Mutator m(0x1A7);
    std::vector<std::string> seeds = {kExample};
    for (int i = 0; i < 4; ++i)
        seeds.push_back(recorded_script(m));
    // The seeds must pass unmutated first; otherwise the counts at the end would say little about
    // the mutations.
    for (const std::string& s : seeds) {
        std::vector<ScriptLine> lines;
        std::string error;
        ASSERT_TRUE(pad::parse_input_script(s, "seed.pad", &lines, &error)) << error << "\n" << s;
        check_accepted(lines);
    }
    // Many tokens sit just past a limit: 128 and -129 for a stick, 256 for a trigger, 0x10000 for
    // the 16-bit mask, 4 and -1 for a port, and 99999999999 for a 32-bit frame.
    static const char* const tokens[] = {"-",       "+",           "A+",  "0x",          "0x10000",
                                         "128",     "-129",        "256", "err=",        "err=-129",
                                         "nomotor", "#",           "\n",  "99999999999", " ",
                                         "\t",      "START+START", "4",   "-1"};
    u32 accepted = 0, refused = 0;
    for (int round = 0; round < 4000; ++round) {
        std::string s = seeds[m.below(u32(seeds.size()))];
        if (m.chance(50)) {
            fuzz::bytes b(s.begin(), s.end());
            m.mutate(&b, 3);
            s.assign(b.begin(), b.end());
        } else {
            // Inserts one to three tokens; the + 1 lets a token also land at the very end of the
            // text.
            for (u32 e = 1 + m.below(3); e > 0; --e)
                s.insert(m.below(u32(s.size()) + 1),
                         tokens[m.below(sizeof tokens / sizeof *tokens)]);
        }
        std::vector<ScriptLine> lines;
        std::string error;
        if (pad::parse_input_script(s, "t.pad", &lines, &error)) {
            ++accepted;
            check_accepted(lines);
            // Prints the mutated script once and stops, as the failed assertion ended only the
            // helper and not this loop.
            if (HasFatalFailure()) {
                ADD_FAILURE() << s;
                break;
            }
        } else {
            ++refused;
            // "t.pad:" is six characters long, so error[6] is the first digit of the line number.
            // Lines count from 1, hence no leading 0, and a size of 8 leaves room for something
            // after that digit.
            ASSERT_EQ(error.rfind("t.pad:", 0), 0u) << error;
            ASSERT_GE(error.size(), 8u) << error;
            ASSERT_TRUE(error[6] >= '1' && error[6] <= '9') << error;
        }
    }
    // Both outcomes need a fair share of the 4000 rounds, or the checks on one side would hardly
    // have run.
    EXPECT_GT(accepted, 300u);
    EXPECT_GT(refused, 300u);
}

} // namespace
