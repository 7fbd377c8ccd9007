#include "platform/os/OSCache.h"

void DCFlushRange(void*, u32) {}
void DCInvalidateRange(void*, u32) {}
