/*
 * Supplies empty bodies for both table set-ups, so calling them changes no state.
 */
#include "effects/fight_least.h"

void init_qxpfx_blood_and_sweat_data() {}
void init_qxpfx_meat_gore_data() {}
