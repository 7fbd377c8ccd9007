/*
 * Returns -1.0f at once and changes no flag or profile.
 */
#include "frontend/pselect_profbar_least.h"

f32 p_psel_l1_button() {
    return -1.0f;
}
