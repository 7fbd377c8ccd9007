#include "persist/nameentry_least.h"

#include "frontend/screen_least.h"
#include "kernel/qx_proc.h"
#include "persist/plyrprofile.h"

#include <cstring>

char player_name[11] = {};
u8 player_icon = 0;
u8 player_zavrit[6] = {};
s32 pprofile_pad = 0;

s32 does_name_already_exist(const char* name) {
    char cut[PROFILE_NAME_BYTES] = {};
    std::strncpy(cut, name, PROFILE_NAME_BYTES - 1);
    for (char& c : cut)
        if (c == '_') c = 0;
    return count_all_matching_names(cut) > 0 ? 1 : 0;
}

namespace {
[[noreturn]] void stay() {
    for (;;)
        qxproc_sleep(1.0f);
}
} // namespace

f32 p_player_name_entry() {
    run_least_screen("PLAYER PROFILE", 15);
}
f32 p_player_name_exit_point() {
    stay();
}
f32 p_main_profile_menu() {
    stay();
}
f32 p_player_zavrit_remember() {
    stay();
}
