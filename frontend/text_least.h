#pragma once
// Least form of the lookup in the memory-card and general text tables, until the text tables are
// built: the few general texts the profiles and settings name, in English.
#include "platform/os/OSTypes.h"

// Row id of table 0 (memory-card texts) or 1 (general texts); " " for anything not held.
const char* wox_find_text(s32 id, s32 table);
