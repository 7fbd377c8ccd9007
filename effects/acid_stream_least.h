#pragma once
// The acid bath's smoke before the effect library has it, plainly minimal: the smoke keeps its
// status; nothing is drawn.
#include "pfx/qx_particle.h"

struct qxobj;

// One smoke per fighter (p1_acid_smoke_item, p2_acid_smoke_item): a call while it lives makes
// nothing new.
void start_buddah_acid_smoke(qxobj* fighter);
// Status 0 (none), 1 (burning) or 2 (near the acid) of the fighter's smoke while it lives.
void update_buddah_acid_smoke_status(qxobj* fighter, s32 status);
// The status, or -1 when the fighter has no smoke.
s32 buddah_acid_smoke_status(const qxobj* fighter);
