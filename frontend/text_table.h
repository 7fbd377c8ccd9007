#pragma once
// The localized text table (the least the boot display needs until the front end is built:
// row 0 and the 50/60 Hz texts, rows 177 to 180). Texts are Latin-1.
#include "platform/os/OSTypes.h"

inline constexpr s32 TEXT_TABLE_ROWS = 181;

// The text of row id in the console's language; an id outside the table, or a row not held
// yet, gives row 0's text (" ").
const char* get_string(s32 id);
