/*
 * An empty body, so calling it changes no fighter state.
 */
#include "fight/reactions_least.h"

void plyr_normal_size() {}
