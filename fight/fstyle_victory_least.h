#pragma once
// The style table's victory programs before the table exists, plainly minimal: the column
// alone, by style number.
#include "platform/os/OSTypes.h"

struct qxpdata_plyr;

// The victory program (0..14) of the fighter's active style; 0 without a record.
s32 my_victory_camera(const qxpdata_plyr* r);
