/*
 * Prints an unsigned value; its ten digits at most fit the buffer.
 */
#include "persist/format_value.h"

#include <cstdio>

void format_value_to_display(char* buffer, u32 value) {
    std::snprintf(buffer, 32, "%u", value);
}
