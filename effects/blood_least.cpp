/*
 * Holds the single definition of the shared gore level, a plain writable global.
 */
#include "effects/blood_least.h"

s32 blood_type_level = 4;
