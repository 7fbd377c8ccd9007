/*
 * Gives fighter creation two callable starts that take nothing and touch no state.
 */
#include "effects/fighter_start_least.h"

void start_uzgrath_eye_glow() {}
void start_uzgrath_ground_pound_crack() {}
