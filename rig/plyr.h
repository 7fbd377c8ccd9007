#pragma once
// The two fighters, as far as the screen change tears them down.
#include "fight/qx_cmdscript.h"
#include "kernel/qx_struct.h"

struct qxobj;

// The shared reactions script pool.
extern cmo_pool reactions_pool;
// The saved current data of the fighter switch.
extern qxitem apdata_save;

// Delete player 1's or player 2's fighter; no fighter is made yet, so there is none to delete.
void delete_player1();
void delete_player2();

// The fighter record, as far as the frame render reads it: the fighter's object and its
// drop-shadow box object.
struct qxpdata_plyr {
    qxhdr header;
    qxitem obj;
    qxobj* drop_shadow_box;
};

extern qxpdata_plyr* p1_pdata;
extern qxpdata_plyr* p2_pdata;
extern qxobj* p1_obj;
extern qxobj* p2_obj;
// Each fighter's shadow model, which also serves, mirrored, as the floor reflection.
extern qxobj* p1_shadow_obj;
extern qxobj* p2_shadow_obj;

// Mirrors the shadow model across the floor (nothing yet: no fighter is made).
void mirror_guy(qxobj* obj, qxobj* shadow, qxpdata_plyr* record);
