#pragma once
// Least form of the display text of a coin value, until the currency screens bring theirs: the
// value's decimal digits.
#include "platform/os/OSTypes.h"

// buffer holds 32 bytes.
void format_value_to_display(char* buffer, u32 value);
