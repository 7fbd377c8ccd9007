#pragma once
// Scripted controller input: a text file that says, frame by frame, what each port reads.
//
//   # comment (to the end of the line); blank lines are ignored
//   <frame> <port> <buttons> [<stickX> <stickY> <cstickX> <cstickY> [<trigL> <trigR>]] [options]
//
//   frame    PADRead calls counted from 0 (one call per game frame); lines in frame order
//   port     0 to 3; a port appears at most once per frame
//   buttons  '-' for none, a hex mask (0x1100), or names joined by '+', any case:
//            LEFT RIGHT DOWN UP Z R L A B X Y START L2     e.g.  A+START, up+b
//   sticks   -128..127, right and up positive; omitted: centred (0)
//   triggers 0..255; omitted: 0
//   options  err=<n>   the error byte (-128..127): 0 working (the default), -1 no controller,
//                      -3 transfer error, others not ready. A port in error reads no buttons,
//                      sticks or triggers, so such a line gives '-' and no numbers.
//            nomotor   the device has no rumble motor (SIProbe answers wireless)
//
// A line sets the port's whole state from that frame on; the port keeps it until a later line.
// Before its first line a port has no controller (err=-1). Example:
//
//   0   0 -                  # port 0 plugged in, idle, sticks centred
//   10  0 A+UP 0 127 0 0     # A and up held, main stick full up
//   11  0 -
//   60  0 - err=-1           # pulled out
//   90  0 -                  # plugged back
//
// The recorder writes the same format, one line wherever a port's reading changed.
#include "platform/pad/PadPort.h"

#include <string>
#include <string_view>
#include <vector>

namespace pad {

struct ScriptLine {
    u32 frame = 0;
    int port = 0;
    PortState state;
};

// Parses a whole script. On a malformed line returns false with "<name>:<line>: <why>" in *error.
bool parse_input_script(std::string_view text, std::string_view name,
                        std::vector<ScriptLine>* lines, std::string* error);

// One line of the format (no newline) for the port's state from the given frame.
std::string format_script_line(u32 frame, int port, const PortState& state);

// Plays parsed lines: the state of every port at a frame.
class ScriptPlayer {
public:
    void load(std::vector<ScriptLine> lines);
    // Applies every line up to and including the frame; frames only move forward.
    void advance_to(u32 frame);
    const PortState& port(int port) const { return ports_[port]; }

private:
    std::vector<ScriptLine> lines_;
    size_t next_ = 0;
    PortState ports_[PAD_MAX_CONTROLLERS] = {empty_port(), empty_port(), empty_port(),
                                             empty_port()};
};

} // namespace pad
