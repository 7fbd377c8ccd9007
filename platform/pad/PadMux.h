#pragma once
// Which source feeds which port. An input script, when loaded, owns all four ports. Otherwise
// SDL game controllers hold ports in plug order, the keyboard feeds ports 0 and 1 where no
// controller is, and a port with nothing reads PAD_ERR_NO_CONTROLLER.
#include "platform/pad/InputRecorder.h"
#include "platform/pad/InputScript.h"

#include <string>
#include <string_view>

namespace pad {

class PortMux {
public:
    void init();
    void read(PADStatus out[PAD_MAX_CONTROLLERS]);
    void reset(u32 mask);
    void motor(s32 chan, u32 command);
    u32 probe(s32 chan) const;
    void set_sampling_rate(u32 msec) { sampling_rate_ = msec; }

    bool set_script(std::string_view text, std::string_view name, std::string* error);
    void clear_script() { script_ = false; }
    bool record_to(const std::string& path);
    void stop_recording() { recorder_.close(); }
    void set_keyboard_enabled(bool on) { keyboard_ = on; }
    void set_controllers_enabled(bool on);
    void shutdown();
    // Back to the state before any call: no script, no recording, counters at 0, and both
    // live sources off so that nothing on the host machine leaks into a test.
    void clear();

    u32 last_motor_command(s32 chan) const;
    u32 motor_command_count(s32 chan) const;
    u32 reset_count(s32 chan) const;
    u32 sampling_rate() const { return sampling_rate_; }
    u64 reads() const { return reads_; }

private:
    PortState live_port(int port) const;

    bool script_ = false;
    ScriptPlayer player_;
    u64 script_base_ = 0;
    InputRecorder recorder_;
    u64 record_base_ = 0;
    bool keyboard_ = true;
    bool controllers_ = true;
    u64 reads_ = 0;
    u32 sampling_rate_ = 0;
    u32 last_motor_[PAD_MAX_CONTROLLERS] = {};
    u32 motor_count_[PAD_MAX_CONTROLLERS] = {};
    u32 reset_count_[PAD_MAX_CONTROLLERS] = {};
};

PortMux& mux();

} // namespace pad
