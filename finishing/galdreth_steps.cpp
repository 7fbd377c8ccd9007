#include "finishing/galdreth_steps.h"

#include "fight/game.h"
#include "finishing/galdreth.h"
#include "kernel/main.h"
#include "rig/plyr.h"
#include "rig/plyr_create.h"

#include <cassert>

namespace {

// By fighter id 0..23.
constexpr scream_group kScreamGroups[24] = {
    scream_group::m, scream_group::m, scream_group::m, scream_group::m,    scream_group::w,
    scream_group::m, scream_group::none, scream_group::m, scream_group::none, scream_group::w,
    scream_group::m, scream_group::w, scream_group::m, scream_group::m,    scream_group::m,
    scream_group::w, scream_group::r, scream_group::w, scream_group::r,    scream_group::m,
    scream_group::m, scream_group::m, scream_group::m, scream_group::m,
};

} // namespace

scream_group scream_group_of(s32 fighter) {
    return fighter >= 0 && fighter < 24 ? kScreamGroups[fighter] : scream_group::none;
}

s32 scream_sound(s32 fighter, s32 m, s32 w, s32 r) {
    switch (scream_group_of(fighter)) {
    case scream_group::m:
        return m;
    case scream_group::w:
        return w;
    case scream_group::r:
        return r;
    case scream_group::none:
        break;
    }
    return 0;
}

const qxa_hdr* special_anim(u32 n) {
    return special_anims && n < PLYR_OWN_ANIMS ? static_cast<const qxa_hdr*>(special_anims[n]) : nullptr;
}

void wait_on_process(const qxitem* handle) {
    while (qxitem_get(handle)) qxproc_sleep(1.0f);
}

void wait_on_victim_flag(const volatile u32* flag) {
    while (*flag && galdreth_proc(&his_proc)) qxproc_sleep(1.0f);
}

void wait_on_victim_at(qxproc_code routine) {
    for (qxproc* p = galdreth_proc(&his_proc); p && p->code != routine; p = galdreth_proc(&his_proc))
        qxproc_sleep(1.0f);
}

void end_side_process(qxitem* handle) {
    if (qxhdr* h = qxitem_get(handle)) qxhdr_destroy(h);
    qxitem_clear(handle);
}

void victim_reaction(qxproc_code reaction) {
    if (qxproc* p = galdreth_proc(&his_proc)) xfer_player_proc(p, reaction);
}

void end_galdreth_with(qxproc_code last_reaction) {
    victim_reaction(last_reaction);
    galdreth_sound_the_end();
    f_galdreth_finished = 1;
}

galdreth_swap::galdreth_swap() : tick_(exec_tick_ctr) {
    swap_active_plyr_proc();
}

galdreth_swap::~galdreth_swap() {
    assert(tick_ == exec_tick_ctr && "a swapped section slept");
    swap_active_plyr_proc();
}
