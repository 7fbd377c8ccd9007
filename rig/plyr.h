#pragma once
// The two fighters, as far as the screen change tears them down.
#include "fight/qx_cmdscript.h"
#include "kernel/qx_struct.h"

// The shared reactions script pool.
extern cmo_pool reactions_pool;
// A fighter record, as far as it is known so far: its header.
struct qxpdata_plyr {
    qxhdr header;
};
// The active fighter's record, or 0.
extern qxpdata_plyr* plyr_pdata;

// The saved current data of the fighter switch.
extern qxitem apdata_save;

// Delete player 1's or player 2's fighter; no fighter is made yet, so there is none to delete.
void delete_player1();
void delete_player2();
