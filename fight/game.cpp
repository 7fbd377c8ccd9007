#include "fight/game.h"

f32 p1_life = 1.0f;
f32 p2_life = 1.0f;
u32 display_off = 0;
