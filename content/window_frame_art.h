#pragma once
// The text window's art in the game art section: the frame's nine 16-pixel tiles (entries 74
// to 82: top-left, top, top-right, left, centre, right, bottom-left, bottom, bottom-right) and
// the OK prompt button (entry 83).
#include "content/section_writer.h"

namespace content {

// Whether the game art's entry is one of the window's, and its texture.
bool window_frame_art(u32 entry, texture_desc* out);

// A prompt button: a navy pill with a gold rim, the pad button's coloured disc with its letter
// (A, B or C) at the left and the label (of A, B, C, K, O) beside it.
texture_desc prompt_button_picture(const char* name, const char* label, char button, u8 r, u8 g,
                                   u8 b);

} // namespace content
