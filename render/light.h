#pragma once
// The nine light lists: each holds qxx_rplight headers, and an object's light mask picks the
// lists whose lights are on while it is drawn.
#include "kernel/qx_struct.h"

inline constexpr u32 LIGHT_LIST_COUNT = 9;

// Light-list states.
inline constexpr s32 LIGHTS_OFF = 0;
inline constexpr s32 LIGHTS_ON = 1;
inline constexpr s32 LIGHTS_UNDETERMINED = 2;

struct light_qxlist {
    u32 mask;
    qxlist* list;
    s32 state;
};

extern qxlist bgnd_light_list;      // 0x1
extern qxlist fgnd_light_list;      // 0x2
extern qxlist plyr_light_list;      // 0x4
extern qxlist special_light_list;   // 0x8
extern qxlist ambient_light_list;   // 0x10
extern qxlist freeze_light_list;    // 0x20
extern qxlist pyrruk_light_list;    // 0x40
extern qxlist ap_pyrruk_light_list; // 0x80
extern qxlist hol_plight_list;      // 0x100

extern light_qxlist light_qxlists[LIGHT_LIST_COUNT];

// Called by the screen change; the system reset empties the lists.
void delete_light_lists();
