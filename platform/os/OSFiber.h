#pragma once
// Running a routine on a stack the caller provides (the sound library runs its mixing on a
// private stack this way). The host needs the stack's size as well as its top.
#include "platform/os/OSTypes.h"

void OSSwitchFiber(void (*func)(), void* stackTop, u32 stackSize);
