/*
 * Tells whether a fighter holds a weapon, which spark and flash textures its hits use, and where
 * the flash appears. The first answer reads the item slots of the fighter record. The other two
 * start from the weapon 1 id in the fighter table, which selects a row of weapon_flash_tbl, so
 * they do not depend on what the slots hold.
 */
#include "rig/weapon_flash.h"

#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "rig/plyr.h"
#include "rig/plyr_table.h"

namespace {
constexpr u32 kSpark = 0x1007E;
constexpr u32 kFlash = 0x1007F;
constexpr weapon_flash kNone = {0, 0, 0.0f, 0.0f};

// The weapon-table row of the fighter's weapon 1, or 0 when the id names none.
const weapon_flash* weapon1_row(const qxpdata_plyr* pdata) {
    const plyr_table_row* row = pdata ? plyr_table_row_of(pdata->fighter_id) : nullptr;
    // Checked before the subtraction below, since an id outside the 43 rows would index past the
    // table.
    if (!row || row->weapon1 < WEAPON_ID_BASE || row->weapon1 >= WEAPON_ID_BASE + NUM_WEAPONS)
        return nullptr;
    return &weapon_flash_tbl[row->weapon1 - WEAPON_ID_BASE];
}
} // namespace

// Rows stand in id order, one per id. A trailing id names the first row of its run: 0x1F04 is
// written on the last of seven empty rows, whose own id is 0x1F0A.
const weapon_flash weapon_flash_tbl[NUM_WEAPONS] = {
    {kSpark, kFlash, 0.05f, 0.6f},
    {kSpark, kFlash, 0.05f, 0.6f}, // 0x1F00
    {kSpark, kFlash, 0.2f, -0.45f},
    {kSpark, kFlash, 0.2f, -0.45f}, // 0x1F02
    kNone,
    kNone,
    kNone,
    kNone,
    kNone,
    kNone,
    kNone, // 0x1F04
    {kSpark, kFlash, 0.2f, 0.7f},
    {kSpark, kFlash, 0.2f, 0.7f}, // 0x1F0B
    kNone,
    kNone,
    kNone,                        // 0x1F0D
    {kSpark, kFlash, 0.2f, 0.7f}, // 0x1F10
    kNone,
    kNone,
    kNone,
    kNone, // 0x1F11
    {kSpark, kFlash, 0.2f, 0.6f},
    {kSpark, kFlash, 0.2f, 0.6f}, // 0x1F15
    {kSpark, kFlash, 0.2f, 0.0f},
    {kSpark, kFlash, 0.2f, 0.0f}, // 0x1F17
    {kSpark, kFlash, 0.22f, -0.15f},
    {kSpark, kFlash, 0.22f, -0.15f}, // 0x1F19
    {kSpark, kFlash, 0.2f, 0.7f},
    {kSpark, kFlash, 0.2f, 0.7f}, // 0x1F1B
    kNone,
    kNone,                        // 0x1F1D
    {kSpark, kFlash, 0.2f, 0.7f}, // 0x1F1F
    {kSpark, kFlash, 0.2f, -0.45f},
    {kSpark, kFlash, 0.2f, -0.45f}, // 0x1F20
    {kSpark, kFlash, 0.2f, 0.7f},   // 0x1F22
    kNone,
    kNone,
    kNone,
    kNone,
    kNone,
    kNone,
    kNone,
    kNone, // 0x1F23
};

s32 plyr_check_has_weapon(const qxpdata_plyr* pdata) {
    return pdata && (qxitem_get(&pdata->weapon1) || qxitem_get(&pdata->weapon2)) ? 1 : 0;
}

u32 weapon_fetch_plyrs_wpn_id(const qxpdata_plyr* pdata, s32 which) {
    const weapon_flash* w = weapon1_row(pdata);
    return w ? (which == 0 ? w->spark : w->flash) : 0;
}

void weapon_fetch_flash_point(const qxpdata_plyr* pdata, RwV3d* out) {
    RwV3d d = {0.0f, 0.0f, 0.0f};
    const qxobj* me = pdata ? reinterpret_cast<const qxobj*>(qxitem_get(&pdata->obj)) : nullptr;
    const qxobj* him = pdata ? pdata->his_obj : nullptr;
    // Without an opponent instance d stays zero, and the point lies straight above the fighter.
    if (me && him && him->header.instance) xz_unit_vector_recip(&d, &me->pos, &him->pos);
    // Comes before the row lookup, so this case ignores the table.
    if (pdata && pdata->fighter_id == 1 && pdata->active_style != 2) {
        *out = {d.x * 0.6f, 0.6f, d.z * 0.6f};
        return;
    }
    // With d (1, 0, 0), reach 0.2 and height 0.7 the result is (0.2, 0.7, 0).
    const weapon_flash* w = weapon1_row(pdata);
    if (!w) {
        *out = {0.0f, 0.0f, 0.0f};
        return;
    }
    *out = {d.x * w->reach, w->height, d.z * w->reach};
}
