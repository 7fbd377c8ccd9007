#include "frontend/ending.h"

// Not built yet: the press ends at once.
f32 p_ending_early_out() {
    return -1.0f;
}
