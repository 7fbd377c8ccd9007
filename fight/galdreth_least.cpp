/*
 * Reports the end-of-match finishing window as over the moment it is asked.
 */
#include "fight/galdreth_least.h"

#include "fight/game.h"

void ck_do_galdreth() {
    f_galdreth_finished = 1;
}
