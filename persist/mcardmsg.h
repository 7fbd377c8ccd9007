#pragma once
// The memory-card write flag (the least the reset watch needs until the card layer is built).
#include "platform/os/OSTypes.h"

// 1 while card data is being written, formatted or deleted: the reset waits for it.
extern u32 f_writing_to_memcard;
