#pragma once
// What the weapons and start hooks need of fighter creation before it exists, plainly minimal.
#include "platform/os/OSTypes.h"

struct qxobj;

// 0 for the first player's fighter object (oid 0x1001), 1 for the second's (0x1002), else -1.
s32 get_player_number(const qxobj* obj);
