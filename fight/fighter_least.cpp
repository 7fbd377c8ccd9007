#include "fight/fighter_least.h"

void advance_active_moveset(qxpdata_plyr*) {}
