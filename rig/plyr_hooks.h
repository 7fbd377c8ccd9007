#pragma once
// The routines the fighter table names: the costumes' start hooks, their destroy hooks and the
// finishing moves, declared from the table's data (rig/plyr_table.def).
struct qxpdata_plyr;

#define PLYR_START_HOOK(name) void name();
#define PLYR_CLOTH_SETUP(name) void name();
#define PLYR_DESTROY_HOOK(name) void name(qxpdata_plyr* record);
#define PLYR_FINISHING(name) void name();
#include "rig/plyr_table.def"
#undef PLYR_START_HOOK
#undef PLYR_CLOTH_SETUP
#undef PLYR_DESTROY_HOOK
#undef PLYR_FINISHING
