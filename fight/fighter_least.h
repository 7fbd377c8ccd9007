#pragma once
// What the fighter record needs of the fight mechanics before they exist, plainly minimal: the
// move-set step, which moves the active style slot on (skipping the weapon style without a
// weapon) and shows or hides no weapon.
#include "platform/os/OSTypes.h"

struct qxpdata_plyr;

void advance_active_moveset(qxpdata_plyr* record);
