#include "render/shadow.h"

void UpdateShadow(qxobj*, qxpdata_plyr*, qxobj*) {}
void destroy_shadow_system() {}
