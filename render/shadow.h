#pragma once
// Fighter shadows (not drawn yet).
struct qxobj;
struct qxpdata_plyr;

void UpdateShadow(qxobj* obj, qxpdata_plyr* record, qxobj* shadow);
void destroy_shadow_system();
