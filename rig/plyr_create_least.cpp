/*
 * Turns an object's oid into a player index; null gives -1.
 */
#include "rig/plyr_create_least.h"

#include "kernel/qx_obj.h"

s32 get_player_number(const qxobj* obj) {
    if (!obj) return -1;
    return obj->oid == 0x1001 ? 0 : obj->oid == 0x1002 ? 1 : -1;
}
