#include "rig/plyr.h"

cmo_pool reactions_pool = {};
qxitem apdata_save = {};

void delete_player1() {}
void delete_player2() {}

qxpdata_plyr* p1_pdata = nullptr;
qxpdata_plyr* p2_pdata = nullptr;
qxobj* p1_obj = nullptr;
qxobj* p2_obj = nullptr;
qxobj* p1_shadow_obj = nullptr;
qxobj* p2_shadow_obj = nullptr;

void mirror_guy(qxobj*, qxobj*, qxpdata_plyr*) {}
