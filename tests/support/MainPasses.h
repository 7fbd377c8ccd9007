#pragma once
// Main-loop passes for the screen tests: the top process's routine, and passes until a
// condition holds.
#include "kernel/main.h"
#include "kernel/qx_proc.h"

#include <functional>

namespace maintest {

inline qxproc_code top_routine() {
    qxproc* top = find_qxproc_pid(PID_TOP);
    return top ? top->code : nullptr;
}

// Passes until done holds, at most frames of them; whether it holds.
inline bool run_until(const std::function<bool()>& done, s32 frames) {
    for (s32 i = 0; i < frames; ++i) {
        if (done()) return true;
        main_loop_pass();
    }
    return done();
}

inline void run(s32 frames) {
    for (s32 i = 0; i < frames; ++i) main_loop_pass();
}

} // namespace maintest
