#include "fight/game.h"

f32 p1_life = 1.0f;
f32 p2_life = 1.0f;
u32 display_off = 0;
s32 f_load_meter_active = 0;
s32 b_render_collision_regions = 0;

s32 force_bgnd_num = -1;
u32 attract_loops = 0;
u32 hagvorn_game = 0;
u32 lirvask_game = 0;

u32 fight_on = 0;
u32 f_round_over = 0;
u32 f_game_over = 1;
u32 f_galdreth_finished = 0;
u32 f_galdreth_available = 0;
u32 f_galdreth_was_done = 0;
u32 f_plyr_finished_game = 0;
u32 b_game_timer_off = 0;
