#include "frontend/hagvornek.h"

// Not built yet: the press ends at once.
f32 hagvorn_buildup_done() {
    return -1.0f;
}
f32 hagvorn_increase() {
    return -1.0f;
}
