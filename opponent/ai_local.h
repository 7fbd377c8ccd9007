#pragma once
// Small queries the opponent's decision files share; not for other folders.
#include "fight/fight_styles.h"
#include "kernel/main.h"
#include "opponent/ai.h"
#include "rig/plyr.h"

namespace drone_local {

// The attract mode's computer-against-computer demo.
inline constexpr s32 GAME_STATE_ATTRACT_DEMO = 1;

inline bool attract_demo() {
    return game_state == GAME_STATE_ATTRACT_DEMO;
}

// The running fighter's opponent.
inline qxpdata_plyr* his_record() {
    return plyr_pdata ? plyr_pdata->his_pdata : nullptr;
}

// The record's level, clamped to the tables' rows 0..8.
inline s32 level_index(const DroneAI* rec) {
    return rec->level < 0 ? 0 : (rec->level > 8 ? 8 : rec->level);
}

// The running fighter's active fighting style (0 without a fighter).
inline u32 active_style() {
    return plyr_pdata ? active_style_slot_of(plyr_pdata)->style : 0;
}

// A move of the category from the active style's lists, weighted by repeats; 0 from an empty list.
inline const drone_move_entry* random_style_move(u32 category) {
    const u32 style = active_style();
    const s32 i = get_random_fighting_style_attack(style, category);
    return i < 0 ? nullptr : drone_style_move(style, u32(i));
}

} // namespace drone_local
