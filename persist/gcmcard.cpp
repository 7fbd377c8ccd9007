#include "persist/gcmcard.h"

namespace {
s32 g_init_result = 1;
}

s32 init_gc_memcard() {
    return g_init_result;
}

void gc_quick_card_scan() {}

void gcmcard_test_set_init_result(s32 result) {
    g_init_result = result;
}
