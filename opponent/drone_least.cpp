#include "opponent/drone_least.h"

f32 drone_start() {
    return 1.0f;
}

void drone_ai_watcher() {}
