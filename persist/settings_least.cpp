/*
 * Gives the shared fight settings their values at program start.
 */
#include "persist/settings_least.h"

fight_settings gsettings_fight = {60, 2, 3, 5, 0};
