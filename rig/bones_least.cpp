/*
 * Does nothing with the object it is given, nor touches its pose.
 */
#include "rig/bones_least.h"

void store_computed_bones(qxobj*) {}
