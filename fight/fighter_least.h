#pragma once
// What the fighter record needs of the fight mechanics before they exist, plainly minimal: the
// command-script interpreter's record and its set-up, and the move-set step of a new fighter.
#include "platform/os/OSTypes.h"

struct qxpdata_plyr;

// A command-script interpreter; only its status word so far.
struct cmdscript {
    u32 status;
};

// The interpreter of the fighter whose process runs, or 0.
extern cmdscript* active_cmdscript;

void init_cmdscript(cmdscript* script);
// Points the record's active style at its move set; there are no move sets yet.
void advance_active_moveset(qxpdata_plyr* record);
