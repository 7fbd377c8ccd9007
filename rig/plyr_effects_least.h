#pragma once
// What the frame render and the start hooks need of the player-object effects before they exist,
// plainly minimal.
struct qxobj;
struct qxpdata_plyr;

// Mirrors the shadow model across the floor as the fighter's reflection (nothing yet).
void mirror_guy(qxobj* obj, qxobj* shadow, qxpdata_plyr* record);
// Fighter 10's aura; none is started yet.
void start_okthor_energy(qxobj* obj);
