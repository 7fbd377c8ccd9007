#pragma once
// Tests: a record of the calls that start and stop audio memory, the request queue, the audio
// interface and the sound kit, one line each with its arguments ("sndInit(65,0,65,1,1,0)"), so
// that the order a caller makes them in can be checked. Main thread only.
#include <string>
#include <vector>

namespace audio {

// Starts recording into `log` (null stops).
void call_trace_set(std::vector<std::string>* log);
void call_trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace audio
