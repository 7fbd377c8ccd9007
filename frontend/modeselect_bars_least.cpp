/*
 * Keeps a process calling the bar update every 30 ticks, holds the refusal notice's process for
 * 180 ticks and delays the login's sound.
 */
#include "frontend/modeselect_bars_least.h"

#include "frontend/modeselect.h"
#include "kernel/main.h"
#include "kernel/qx_proc.h"
#include "sound/snd_req.h"

namespace {
f32 p_profile_bar_refresh() {
    update_profile_bars();
    return 30.0f;
}
} // namespace

void update_profile_bars() {}

void keep_profile_bar_refreshed() {
    // The old process goes first, so repeated calls leave one refresher.
    destroy_qxprocs_pid(PID_PROFILE_BAR_REFRESH);
    create_qxproc_generic_nostack(PID_PROFILE_BAR_REFRESH, PRIORITY_TOP, p_profile_bar_refresh,
                                  sizeof(qxpdata_generic), nullptr);
}

void start_clear_profile_proc(s32) {}

f32 p_flash_profile_required_message() {
    qxproc_sleep(180.0f);
    return -1.0f;
}

void get_plyr_code(s32, s32) {
    qxproc_sleep(30.0f);
    snd_req(1137);
}
