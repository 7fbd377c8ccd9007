#include "frontend/controller.h"

#include "kernel/main.h"
#include "kernel/qx_proc.h"
#include "kernel/switch.h"
#include "persist/plyrprofile.h"

// Not built yet: the press ends at once.
f32 p_cnt_setup_l2_button() {
    return -1.0f;
}
f32 p_cnt_setup_r2_button() {
    return -1.0f;
}
f32 p_cnt_setup_l1_button() {
    return -1.0f;
}
f32 p_cnt_setup_r1_button() {
    return -1.0f;
}
f32 p_cnt_setup_rup_button() {
    return -1.0f;
}
f32 p_cnt_setup_rrt_button() {
    return -1.0f;
}
f32 p_cnt_setup_rdn_button() {
    return -1.0f;
}
f32 p_cnt_setup_rlt_button() {
    return -1.0f;
}
f32 p_cnt_setup_select_button() {
    return -1.0f;
}
f32 p_cnt_setup_las_button() {
    return -1.0f;
}
f32 p_cnt_setup_start_button() {
    return -1.0f;
}
f32 p_cnt_setup_lup_button() {
    return -1.0f;
}
f32 p_cnt_setup_lrt_button() {
    return -1.0f;
}
f32 p_cnt_setup_ldn_button() {
    return -1.0f;
}
f32 p_cnt_setup_llt_button() {
    return -1.0f;
}

u32 p1_use_temp_pad_array = 0;
u32 p2_use_temp_pad_array = 0;

pad_table tmp_pad1_array[NUM_SWITCHES];
pad_table tmp_pad2_array[NUM_SWITCHES];

namespace {
struct player_maps {
    pad_table* live;
    pad_table* temp;
    plyr_profile* profile;
    u32* rumble_on;
};

player_maps maps_of(s32 player) {
    if (player == 0) return {pad1_array, tmp_pad1_array, &p1_profile, &p1_rumble_on};
    return {pad2_array, tmp_pad2_array, &p2_profile, &p2_rumble_on};
}

void store_map(const pad_table* live, stored_pad_entry* stored) {
    for (s32 n = 0; n < NUM_SWITCHES; ++n)
        stored[n] = {live[n].mask, u32(n), u32(n)};
}

void copy_map(const pad_table* from, pad_table* to) {
    for (s32 n = 0; n < NUM_SWITCHES; ++n)
        to[n] = from[n];
}

} // namespace

bool masks_are_buttons(const stored_pad_entry* stored) {
    u32 seen = 0;
    for (s32 n = 0; n < NUM_SWITCHES; ++n) {
        const u32 m = stored[n].mask;
        if (m == 0 || (m & (m - 1)) != 0 || m >= 1u << NUM_SWITCHES || (seen & m)) return false;
        seen |= m;
    }
    return true;
}

s32 save_controller_settings(s32 player, s32 destination) {
    if (player != 0 && player != 1) return 0;
    const player_maps m = maps_of(player);
    switch (destination) {
    case 1: copy_map(m.live, m.temp); return 1;
    case 2:
        store_map(m.live, m.profile->pad_map);
        m.profile->rumble = *m.rumble_on;
        return 1;
    case 3: store_map(m.live, p_default_profile.pad_map); return 1;
    default: return 0;
    }
}

s32 load_controller_settings(s32 player, s32 source) {
    if (player != 0 && player != 1) return 0;
    const player_maps m = maps_of(player);
    switch (source) {
    case 0: copy_map(default_pad_table, m.live); return 1;
    case 1: copy_map(m.temp, m.live); return 1;
    case 2: {
        const stored_pad_entry* stored = m.profile->pad_map;
        if (!masks_are_buttons(stored)) {
            copy_map(default_pad_table, m.live);
        } else {
            for (s32 n = 0; n < NUM_SWITCHES; ++n) {
                const u32 f = stored[n].function;
                const pad_table& row = default_pad_table[f < u32(NUM_SWITCHES) ? f : u32(n)];
                m.live[n] = {stored[n].mask, row.proc, row.name};
            }
        }
        *m.rumble_on = m.profile->rumble ? 1 : 0;
        return 1;
    }
    default: return 0;
    }
}

void update_controller_settings() {
    const bool fighting = game_state == 5 && !pause_procs;
    for (s32 player = 0; player < 2; ++player) {
        s32 source = 0;
        if (fighting) {
            if ((player == 0 ? p1_profile_status : p2_profile_status) == 1)
                source = 2;
            else if (player == 0 ? p1_use_temp_pad_array : p2_use_temp_pad_array)
                source = 1;
        }
        load_controller_settings(player, source);
    }
}
