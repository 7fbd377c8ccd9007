#pragma once
// The quest trial's winner and loser animations before the trial scripts run them, plainly
// minimal: the winner poses in its stance, the loser lies still.
#include "platform/os/OSTypes.h"

struct qxa_hdr;

// The trial's winner animation 1 (pose) or 0 (loop) for the running fighter: its stance.
const qxa_hdr* journey_get_winner_animation_script(s32 i);
// The quest loser's routine.
f32 j_journey_run_loser_animation_script();
