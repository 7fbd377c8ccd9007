#include "rig/plyr.h"

cmo_pool reactions_pool = {};
qxitem apdata_save = {};
qxpdata_plyr* plyr_pdata = nullptr;

void delete_player1() {}
void delete_player2() {}
