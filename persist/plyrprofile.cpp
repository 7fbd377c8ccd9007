#include "persist/plyrprofile.h"

#include "kernel/main.h"
#include "kernel/qx_proc.h"
#include "platform/kit3d/RpWorld.h"
#include "render/display.h"
#include "stage/cam.h"

player_profile player_profiles[2] = {{-1, -1}, {-1, -1}};

void init_player_profiles() {
    for (player_profile& p : player_profiles)
        p = {-1, -1};
}

f32 p_player_profile_boot_screen_entry_point() {
    set_game_state(0);
    create_empty_world();
    init_camera();
    set_background_color(24, 32, 56, 255);
    turn_camera_on();
    for (;;)
        qxproc_sleep(1.0f);
}
