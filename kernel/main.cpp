#include "kernel/main.h"

f32 game_speed = 1.0f;
