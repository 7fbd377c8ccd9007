#pragma once
// What the start hooks need of the player-object effects before they exist, plainly minimal.
struct qxobj;

// Fighter 10's aura; none is started yet.
void start_okthor_energy(qxobj* obj);
