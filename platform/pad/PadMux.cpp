/*
 * Chooses each port's state from a loaded script or from live devices, normalises it, and passes
 * it to the caller and to an open recorder. Each read takes its number from one shared counter.
 * Script playback and recording each remember the counter's value at their own start, and the
 * difference is their frame number. A probe follows the same choice of source as a read but leaves
 * the counter alone.
 */
#include "platform/pad/PadMux.h"

#include "platform/pad/PadController.h"
#include "platform/pad/PadKeyboard.h"

namespace pad {
namespace {

bool valid_chan(s32 chan) { return chan >= 0 && chan < PAD_MAX_CONTROLLERS; }

// Frames count from the base: read 10 with base 7 is frame 3. Past 32 bits the result stays at
// 0xFFFFFFFF, so a script or recording never wraps back to frame 0.
u32 frame_of(u64 reads, u64 base) {
    const u64 f = reads - base;
    return f > 0xFFFFFFFFull ? 0xFFFFFFFFu : u32(f);
}

} // namespace

PortMux& mux() {
    static PortMux instance;
    return instance;
}

void PortMux::init() {
    if (!script_ && controllers_) controllers_open();
}

PortState PortMux::live_port(int port) const {
    PortState p;
    if (controllers_ && controller_read(port, &p)) return p;
    if (keyboard_ && keyboard_read_live(port, &p)) return p;
    return empty_port();
}

void PortMux::read(PADStatus out[PAD_MAX_CONTROLLERS]) {
    // The number is taken before the count goes up, so the first read after set_script or
    // record_to is frame 0.
    const u64 now = reads_++;
    PortState ports[PAD_MAX_CONTROLLERS];
    if (script_) {
        player_.advance_to(frame_of(now, script_base_));
        for (int p = 0; p < PAD_MAX_CONTROLLERS; ++p) ports[p] = player_.port(p);
    } else {
        if (controllers_) controllers_poll();
        for (int p = 0; p < PAD_MAX_CONTROLLERS; ++p) ports[p] = live_port(p);
    }
    // Normalising comes before both uses, so a recording holds what the caller got. A null out
    // still uses up a frame and records it.
    for (int p = 0; p < PAD_MAX_CONTROLLERS; ++p) {
        normalise_port(&ports[p]);
        if (out) out[p] = ports[p].status;
    }
    if (recorder_.is_open()) recorder_.record(frame_of(now, record_base_), ports);
}

void PortMux::reset(u32 mask) {
    for (int p = 0; p < PAD_MAX_CONTROLLERS; ++p) {
        if (mask & (PAD_CHAN0_BIT >> p)) ++reset_count_[p];
    }
    if (!script_ && controllers_) controllers_poll();
}

void PortMux::motor(s32 chan, u32 command) {
    if (!valid_chan(chan)) return;
    last_motor_[chan] = command;
    ++motor_count_[chan];
    // Under a script the command is still counted, but no real motor runs.
    if (!script_) controller_motor(chan, command == PAD_MOTOR_RUMBLE);
}

u32 PortMux::probe(s32 chan) const {
    if (!valid_chan(chan)) return SI_TYPE_NO_RESPONSE;
    PortState p = script_ ? player_.port(chan) : live_port(chan);
    normalise_port(&p);
    return probe_type(p);
}

bool PortMux::set_script(std::string_view text, std::string_view name, std::string* error) {
    std::vector<ScriptLine> lines;
    // Parsing fills a local list first, so a bad script leaves the current source untouched.
    if (!parse_input_script(text, name, &lines, error)) return false;
    // The script owns every port: live controllers are let go (and their motors stop).
    controllers_close();
    player_.load(std::move(lines));
    player_.advance_to(0);
    script_ = true;
    script_base_ = reads_;
    return true;
}

bool PortMux::record_to(const std::string& path) {
    if (!recorder_.open(path)) return false;
    record_base_ = reads_;
    return true;
}

void PortMux::set_controllers_enabled(bool on) {
    controllers_ = on;
    if (!on) controllers_close();
}

void PortMux::shutdown() {
    recorder_.close();
    controllers_close();
}

void PortMux::clear() {
    shutdown();
    script_ = false;
    player_.load({});
    script_base_ = record_base_ = reads_ = 0;
    keyboard_ = controllers_ = false;
    sampling_rate_ = 0;
    for (int p = 0; p < PAD_MAX_CONTROLLERS; ++p) {
        last_motor_[p] = PAD_MOTOR_STOP;
        motor_count_[p] = reset_count_[p] = 0;
    }
}

u32 PortMux::last_motor_command(s32 chan) const {
    return valid_chan(chan) ? last_motor_[chan] : PAD_MOTOR_STOP;
}

u32 PortMux::motor_command_count(s32 chan) const {
    return valid_chan(chan) ? motor_count_[chan] : 0;
}

u32 PortMux::reset_count(s32 chan) const { return valid_chan(chan) ? reset_count_[chan] : 0; }

} // namespace pad
