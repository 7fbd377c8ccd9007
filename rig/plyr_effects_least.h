#pragma once

struct qxobj;
struct qxpdata_plyr;

// Mirrors the shadow model across the floor as the fighter's reflection (nothing yet).
void mirror_guy(qxobj* obj, qxobj* shadow, qxpdata_plyr* record);
