/*
 * Turns a stream of port readings into a script by writing only the changes. open sets the
 * per-port baseline in written_, record compares each reading with it and moves it on, and close
 * ends the file. While no file is open, record and close do nothing.
 */
#include "platform/pad/InputRecorder.h"

#include "platform/pad/InputScript.h"

#include <cerrno>
#include <cstring>

namespace pad {

bool InputRecorder::open(const std::string& path) {
    close();
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        std::fprintf(stderr, "error: cannot write input recording %s: %s\n", path.c_str(),
                     std::strerror(errno));
        return false;
    }
    // ScriptPlayer starts its ports from the same value, so a port still at it needs no line.
    for (PortState& p : written_) p = empty_port();
    std::fputs("# recorded input: <frame> <port> <buttons> <stickX> <stickY> <cstickX> "
               "<cstickY> <trigL> <trigR>\n",
               file_);
    std::fflush(file_);
    return true;
}

void InputRecorder::record(u32 frame, const PortState ports[PAD_MAX_CONTROLLERS]) {
    if (!file_) return;
    bool wrote = false;
    for (int port = 0; port < PAD_MAX_CONTROLLERS; ++port) {
        if (same_port(ports[port], written_[port])) continue;
        // Compared with the last written line, so an unchanged reading costs nothing.
        written_[port] = ports[port];
        const std::string line = format_script_line(frame, port, ports[port]);
        std::fputs(line.c_str(), file_);
        std::fputc('\n', file_);
        wrote = true;
    }
    // A run may end at any frame (exit, crash): what was read so far stays on disk.
    if (wrote) std::fflush(file_);
}

void InputRecorder::close() {
    if (!file_) return;
    std::fclose(file_);
    file_ = nullptr;
}

} // namespace pad
