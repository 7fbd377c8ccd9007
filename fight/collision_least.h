#pragma once
// The hit-test set-up before the collision shapes exist, plainly minimal.
void init_collision_system();
