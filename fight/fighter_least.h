#pragma once
// What the fighter record needs of the fight mechanics before they exist, plainly minimal: the
// move-set step of a new fighter.
#include "platform/os/OSTypes.h"

struct qxpdata_plyr;

// Points the record's active style at its move set; there are no move sets yet.
void advance_active_moveset(qxpdata_plyr* record);
