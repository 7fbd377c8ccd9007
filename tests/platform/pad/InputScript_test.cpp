/*
 * Pins down the input-script text format through tables: which lines give which port state, which
 * message a malformed line brings, and that formatted lines parse back equal. Expected states come
 * from two small builders, one for a connected port and one for a port in error, while parse_ok
 * supplies lines to the tests that need valid text. The last test hands such lines to a
 * ScriptPlayer and follows the ports as frames advance.
 */
#include "platform/pad/InputScript.h"

#include <gtest/gtest.h>

using pad::PortState;
using pad::ScriptLine;

namespace {

// A function that returns a value can't use ASSERT, so a refused text is reported here and the
// caller still gets a vector. Callers that index the result check its size first.
std::vector<ScriptLine> parse_ok(std::string_view text) {
    std::vector<ScriptLine> lines;
    std::string error;
    EXPECT_TRUE(pad::parse_input_script(text, "t.pad", &lines, &error)) << error;
    return lines;
}

// Takes plain ints so the tables can write -128 or 255 without casts; the narrowing happens here.
// The error byte stays at its default, which stands for no error, as the "err=0" row shows.
PortState connected(u16 buttons, int sx = 0, int sy = 0, int cx = 0, int cy = 0, int tl = 0,
                    int tr = 0) {
    PortState p;
    p.status.buttons = buttons;
    p.status.stick_x = s8(sx);
    p.status.stick_y = s8(sy);
    p.status.cstick_x = s8(cx);
    p.status.cstick_y = s8(cy);
    p.status.trigger_l = u8(tl);
    p.status.trigger_r = u8(tr);
    return p;
}

PortState in_error(s8 err) {
    PortState p;
    p.status.err = err;
    return p;
}

} // namespace

TEST(InputScript, ReadsEachFormOfALine) {
    struct Case {
        const char* line;
        PortState want;
    };
    PortState wireless = connected(PAD_BUTTON_B);
    wireless.no_motor = true;
    // Button names match in either case and in any order, and a hex mask is an equal spelling:
    // 0x0120 is A+R. 0xFFFF shows that bits without a name are kept. In the L+R row the clicks and
    // the analog values are independent, with the right trigger clicked at 0. The "\r" row covers
    // files with CRLF line ends.
    const Case cases[] = {
        {"0 0 -", connected(0)},
        {"0 0 A", connected(PAD_BUTTON_A)},
        {"0 0 a+Start+up", connected(PAD_BUTTON_A | PAD_BUTTON_START | PAD_BUTTON_UP)},
        {"0 0 LEFT+RIGHT+DOWN+UP+Z+R+L+A+B+X+Y+START", connected(0x1F7F)},
        {"0 0 0x0120", connected(PAD_BUTTON_A | PAD_TRIGGER_R)},
        {"0 0 0xFFFF", connected(0xFFFF)},
        {"0 0 - 127 -128 +5 -5", connected(0, 127, -128, 5, -5)},
        {"0 0 L+R 0 0 0 0 255 0", connected(PAD_TRIGGER_L | PAD_TRIGGER_R, 0, 0, 0, 0, 255, 0)},
        {"0 0 - err=-1", in_error(-1)},
        {"0 0 - err=-3", in_error(-3)},
        {"0 0 - 0 0 0 0 err=-2", in_error(-2)},
        {"0 0 - err=0", connected(0)},
        {"0 0 B nomotor", wireless},
        {"  0\t0   -   # comment", connected(0)},
        {"0 0 -\r", connected(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Each row is a single line, so the size check guards the lines[0] below.
        const auto lines = parse_ok(c.line);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(pad::same_port(lines[0].state, c.want))
            << pad::format_script_line(0, 0, lines[0].state);
    }
}

TEST(InputScript, RefusesMalformedLinesNamingFileAndLine) {
    struct Case {
        const char* text;
        const char* error; // the start of the message
    };
    const Case cases[] = {
        {"0 0", "t.pad:1: expected <frame> <port> <buttons>"},
        {"# header\n\n0 0 -\n5 4 -", "t.pad:4: bad port '4'"},
        {"0 -1 -", "t.pad:1: bad port"},
        {"x 0 -", "t.pad:1: bad frame 'x'"},
        {"-1 0 -", "t.pad:1: bad frame"},
        {"4294967296 0 -", "t.pad:1: bad frame"},
        {"0 0 A+Q", "t.pad:1: unknown button 'Q'"},
        {"0 0 A+", "t.pad:1: unknown button ''"},
        {"0 0 0x10000", "t.pad:1: bad button mask"},
        {"0 0 0xZZ", "t.pad:1: bad button mask"},
        {"0 0 - 1 2", "t.pad:1: expected 4 stick values"},
        {"0 0 - 1 2 3 4 5", "t.pad:1: expected 4 stick values"},
        {"0 0 - 128 0 0 0", "t.pad:1: bad stick value '128'"},
        {"0 0 - 0 -129 0 0", "t.pad:1: bad stick value"},
        {"0 0 - 0 0 0 0 256 0", "t.pad:1: bad trigger value"},
        {"0 0 - 0 0 0 0 -1 0", "t.pad:1: bad trigger value"},
        {"0 0 - 1.5 0 0 0", "t.pad:1: bad stick value"},
        {"0 0 - err=-129", "t.pad:1: bad error byte"},
        {"0 0 - err=", "t.pad:1: bad error byte"},
        {"0 0 - err=-1 err=0", "t.pad:1: unexpected 'err=0'"},
        {"0 0 - fast", "t.pad:1: unexpected 'fast'"},
        {"0 0 - 0 0 0 0 fast", "t.pad:1: unexpected 'fast'"},
        {"0 0 A err=-3", "t.pad:1: a port in error"},
        {"0 0 - 10 0 0 0 err=-1", "t.pad:1: a port in error"},
        {"0 0 - err=-1 nomotor", "t.pad:1: nomotor on a port with no controller"},
        {"5 0 -\n4 0 -", "t.pad:2: frame 4 comes after frame 5"},
        {"5 0 -\n5 1 -\n5 0 A", "t.pad:3: port 0 given twice in frame 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts with one leftover entry, so the empty() check below proves that a refusal clears
        // the output and doesn't merely leave it alone.
        std::vector<ScriptLine> lines(1);
        std::string error;
        EXPECT_FALSE(pad::parse_input_script(c.text, "t.pad", &lines, &error));
        // rfind with position 0 can match only at the start, so this is a prefix test; the table
        // may give just the beginning of a message.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        EXPECT_TRUE(lines.empty());
    }
}

TEST(InputScript, FormattedLinesReadBackTheSame) {
    // Bit 0x0080 has no button name, so the formatter must find a spelling that keeps it next to
    // A. The sticks sit at both ends of the signed byte.
    PortState odd = connected(0x0080 | PAD_BUTTON_A, -128, 127, -1, 1, 17, 254);
    PortState wireless = connected(PAD_BUTTON_START);
    wireless.no_motor = true;
    // The motor flag must survive with a transfer error, although the reader refuses it with
    // err=-1, where no controller is there to carry it.
    PortState transfer = in_error(-3);
    transfer.no_motor = true;
    const PortState states[] = {connected(0), connected(0x1F7F, 1, 2, 3, 4, 5, 6), odd,
                                wireless,     in_error(-1),                      transfer,
                                in_error(-2), in_error(5)};
    u32 frame = 0;
    for (const PortState& s : states) {
        const std::string line = pad::format_script_line(frame, 3, s);
        SCOPED_TRACE(line);
        const auto lines = parse_ok(line);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].frame, frame);
        EXPECT_EQ(lines[0].port, 3);
        EXPECT_TRUE(pad::same_port(lines[0].state, s));
        frame += 1000;
    }
    // The names come out in the formatter's own order, UP before A, and the triggers are written
    // even at 0 once a stick has moved.
    EXPECT_EQ(pad::format_script_line(7, 1, connected(PAD_BUTTON_A | PAD_BUTTON_UP, 0, 127)),
              "7 1 UP+A 0 127 0 0 0 0");
    EXPECT_EQ(pad::format_script_line(9, 0, in_error(-1)), "9 0 - err=-1");
}

// A port with no line so far reads as having no controller, and a line's state lasts until the
// same port's next line.
TEST(InputScript, PlayerHoldsEachPortUntilItsNextLine) {
    pad::ScriptPlayer player;
    player.load(parse_ok("0 0 A\n"
                         "2 1 B\n"
                         "2 0 -\n"
                         "5 1 - err=-1\n"));
    player.advance_to(0);
    EXPECT_EQ(player.port(0).status.buttons, PAD_BUTTON_A);
    EXPECT_EQ(player.port(1).status.err, PAD_ERR_NO_CONTROLLER);
    EXPECT_EQ(player.port(2).status.err, PAD_ERR_NO_CONTROLLER);
    player.advance_to(1);
    EXPECT_EQ(player.port(0).status.buttons, PAD_BUTTON_A);
    // Frame 3 has no line of its own; the jump from 1 must still apply both lines of frame 2.
    player.advance_to(3);
    EXPECT_EQ(player.port(0).status.buttons, 0);
    EXPECT_EQ(player.port(1).status.buttons, PAD_BUTTON_B);
    EXPECT_EQ(player.port(1).status.err, PAD_ERR_NONE);
    // Far past the last line, port 1 has taken its frame 5 error and port 0 still holds its line
    // from frame 2.
    player.advance_to(1000);
    EXPECT_EQ(player.port(1).status.err, PAD_ERR_NO_CONTROLLER);
    EXPECT_EQ(player.port(0).status.err, PAD_ERR_NONE);
}
