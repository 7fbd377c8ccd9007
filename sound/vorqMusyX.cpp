#include "sound/vorqMusyX.h"

#include "assets/tazkFile.h"

u32 vorq_all_paused = 0;

namespace {
bool g_paused_for_disc = false;
}

void vorqPauseAll() {
    vorq_all_paused = 1;
}

void vorqUnPauseAll() {
    vorq_all_paused = 0;
}

void vorqStopAll(vorqSystem*) {}

void vorqTick() {
    tazkTick();
    if (tazkGetDiscErrorStatus() != 0) {
        if (!g_paused_for_disc) vorqPauseAll();
        g_paused_for_disc = true;
    } else {
        if (g_paused_for_disc) vorqUnPauseAll();
        g_paused_for_disc = false;
    }
}
