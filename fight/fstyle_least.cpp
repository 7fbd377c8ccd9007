/*
 * Gives the fighting-style set-up an empty body, so calling it changes nothing.
 */
#include "fight/fstyle_least.h"

void init_fight_style_table() {}
