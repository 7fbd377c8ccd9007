#pragma once
// Drawing the memory-card message list, after everything else in the frame.
#include "kernel/qx_struct.h"

// When the list is not empty: depth test and depth write off (render states 6 and 8), its
// screen objects in one 2D batch, then its text objects.
void render_msg_objs();
void render_msg_screen_obj(qxhdr* obj);
void render_msg_string_obj(qxhdr* obj);
