#pragma once
// The localized text table.
#include "platform/os/OSTypes.h"

// The text of row id (0 to 180); any other id gives row 0's text, a single blank.
const char* get_string(s32 id);
