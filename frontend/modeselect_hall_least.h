#pragma once
// What mode select needs of the hall's arena start until that start is built, plainly minimal:
// the hall's second model (its left part), the camera animations and the light process.
struct qxobj;

// The hall's second model, 0 when none is loaded.
extern qxobj* hol_left_bgnd_obj;

// After load_background(21): loads what the arena start has not (idempotent).
void start_hall_least();
