#include "rig/morph.h"

qxproc* morph_proc = nullptr;

qxproc* start_morph_proc() {
    morph_proc = create_qxproc_generic_nostack(PID_MORPH, PRIORITY_MORPH, p_morph, 0, nullptr);
    return morph_proc;
}

f32 p_morph() {
    return 1.0f;
}
