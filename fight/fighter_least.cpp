/*
 * Steps the active style slot round 0, 1, 2 and points style_anims at the slot chosen, so the two
 * always agree.
 */
#include "fight/fighter_least.h"

#include "rig/plyr.h"
#include "rig/weapon.h"

void advance_active_moveset(qxpdata_plyr* record) {
    if (!record) return;
    s32 slot = record->active_style_slot + 1;
    if (slot > 2) slot = 0;
    const s32 f = record->fighter_id;
    // Fighters 18, 22 and 23 may enter slot 2 unarmed; for others without a weapon, slot 1 leads
    // back to 0.
    if (slot == 2 && f != 18 && f != 22 && f != 23 && !plyr_check_has_weapon(record)) slot = 0;
    record->active_style_slot = slot;
    record->style_anims = &record->styles[slot];
}
