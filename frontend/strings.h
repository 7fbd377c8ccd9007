#pragma once
// The localized text table. Texts are Latin-1.
#include "platform/os/OSTypes.h"

inline constexpr s32 TEXT_TABLE_ROWS = 181;

// The text of row id (0 to 180) in the game's language; any other id, or a row not held yet,
// gives row 0's text, a single blank.
const char* get_string(s32 id);
