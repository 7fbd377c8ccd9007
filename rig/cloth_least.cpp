/*
 * Leaves the object without cloth records, doing nothing at all.
 */
#include "rig/cloth_least.h"

void start_cloth_bones(qxobj*) {}
