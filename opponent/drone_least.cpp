/*
 * Appends each routine to a fixed array until 64 are held; later ones are dropped, and clearing
 * resets only the count.
 */
#include "opponent/drone_least.h"

#include "opponent/ai.h"

qxproc_code drone_handoffs[DRONE_TRACE_MAX];
u32 drone_handoff_count = 0;

void drone_least_clear_trace() {
    drone_handoff_count = 0;
}

void drone_least_record_handoff(qxproc_code routine) {
    if (drone_handoff_count < DRONE_TRACE_MAX) drone_handoffs[drone_handoff_count++] = routine;
}

