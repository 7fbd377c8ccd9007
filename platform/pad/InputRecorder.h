#pragma once
// Writes what the ports read, frame by frame, as an input script (format in InputScript.h):
// one line wherever a port's reading changed since the last line written for it.
#include "platform/pad/PadPort.h"

#include <cstdio>
#include <string>

namespace pad {

class InputRecorder {
public:
    InputRecorder() = default;
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;
    ~InputRecorder() { close(); }
    // Starts a new file; false (with a message on standard error) when it cannot be created.
    bool open(const std::string& path);
    bool is_open() const { return file_ != nullptr; }
    void record(u32 frame, const PortState ports[PAD_MAX_CONTROLLERS]);
    void close();

private:
    std::FILE* file_ = nullptr;
    PortState written_[PAD_MAX_CONTROLLERS] = {empty_port(), empty_port(), empty_port(),
                                               empty_port()};
};

} // namespace pad
