#pragma once
// Stand-ins for the primitives the script functions call before the fight mechanics, camera,
// quest, attract and effect calls exist, plainly minimal: each records its call (slot and its
// parameters in the primitive's order) and does nothing else; a query answers 0.
#include "platform/os/OSTypes.h"

struct least_primitive_call {
    u32 slot;
    u32 count;
    double value[16];      // integers, floats and code words
    const void* pointer[16]; // texts and animations
};
// The calls since the last clear (the latest 64).
u32 least_primitive_call_count();
const least_primitive_call* least_primitive_call_at(u32 i);
void least_primitive_calls_clear();
void least_primitive_record(const least_primitive_call& call);
