#include "fight/fighter_least.h"

cmdscript* active_cmdscript = nullptr;

void init_cmdscript(cmdscript* script) {
    script->status = 0;
}

void advance_active_moveset(qxpdata_plyr*) {}
