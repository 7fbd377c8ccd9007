/*
 * Holds the one shared model pointer, which starts out null.
 */
#include "stage/bgnd_obj_least.h"

qxobj* bgnd_obj = nullptr;
