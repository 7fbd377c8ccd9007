#pragma once
// The wall-impact effect before the particle engine's effects exist, plainly minimal: nothing is
// shown.
struct qxobj;

void fx_wall_slam(qxobj* obj);
