#pragma once
// Text windows: a block of text over the running screen, optionally inside a nine-piece frame
// with prompt buttons, slid or faded in, answered by accept, back or a time-out and faded out.
// The window is a process of its own that runs right after its caller; the caller waits in
// show_text_window one tick at a time. One window at a time.
#include "kernel/qx_struct.h"
#include "platform/os/OSTypes.h"

inline constexpr u32 PID_TEXT_WINDOW = 0x9003;
inline constexpr u32 OID_TEXT_WINDOW_LINE = 0x9002;
inline constexpr u32 OID_TEXT_WINDOW_FRAME = 0x9004;

// Window flags.
inline constexpr u32 TW_OK = 0x001;        // OK prompt; A answers 1
inline constexpr u32 TW_CANCEL = 0x002;    // cancel prompt; B answers 2
inline constexpr u32 TW_TRY_AGAIN = 0x004; // try-again prompt; A answers 1
inline constexpr u32 TW_RETURN = 0x008;    // return prompt; B answers 2
inline constexpr u32 TW_FRAMED = 0x010;    // the frame shown; the fight state becomes 10
inline constexpr u32 TW_SLIDE_RIGHT = 0x020;
inline constexpr u32 TW_SLIDE_LEFT = 0x040;
inline constexpr u32 TW_FADE_IN = 0x080;
inline constexpr u32 TW_FADE_OUT = 0x100;
inline constexpr u32 TW_RESET = 0x200; // reset prompt; A answers 1

// Answers.
inline constexpr s32 TW_NO_ANSWER = 0;
inline constexpr s32 TW_ACCEPT = 1;
inline constexpr s32 TW_BACK = 2;
inline constexpr s32 TW_TIMED_OUT = 3;

inline constexpr s32 TEXT_WINDOW_TEXT_SIZE = 1200;

struct text_window_data {
    qxhdr header;
    s32 x;      // the text's left edge
    s32 y;      // the first line's height; later lines stand lower
    s32 width;  // the line width
    s32 lines;  // lines made
    u32 flags;
    s32 ticks_left; // negative: no countdown
    u32 colour;     // red in the top byte, alpha in the low byte
    s32 font;
    s32 player;
    const char* key; // the 17-glyph key of rewrite_button_string, or 0
    s32 mirrored;
    char text[TEXT_WINDOW_TEXT_SIZE];
    u32 buttons_shown;
};

// The running window's record; 0 once it has answered (or made no line).
extern text_window_data* text_pdata;
// The last answer.
extern s32 text_window_state;

// The frame pieces: top-left, top, top-right, left, centre, right, bottom-left, bottom,
// bottom-right. They outlive windows and die with the screen.
inline constexpr s32 WINDOW_FRAME_PIECES = 9;
extern qxitem window_frame[WINDOW_FRAME_PIECES];
// The prompt buttons of the running window.
extern qxitem ok_button, try_again_button, return_button, reset_button, cancel_button;

// The window over fractions of the screen (x from the left, y from the top, width of 640);
// returns its answer, 0 when no window could be made, it made no line, or the caller's limit of
// timeout + 64 ticks (a positive timeout only) ran out. Sleeps in the calling process.
s32 show_text_window(const char* text, s32 font, u32 flags, s32 timeout, u32 colour, s32 player,
                     const char* key, s32 mirrored, f32 x_fraction, f32 y_fraction,
                     f32 width_fraction);
// A caption in font 13, white, without prompts or countdown: it never answers.
s32 bio_show_text_window(const char* text, f32 x_fraction, f32 y_fraction, f32 width_fraction);
// Makes the nine hidden frame pieces from the game art; a mode with framed windows calls it.
void load_window_frame();

// The window process's steps.
void create_string_objects(text_window_data* window);
void set_prompt_items(text_window_data* window);
void plot_and_show_window_frame(text_window_data* window);
void text_window_fade_out(text_window_data* window);
f32 p_show_text_window();

// Where the frame pieces stand (bottom-left corners) and the pixels each covers across and
// upward; the 16-pixel tiles are stretched to cover exactly that.
inline constexpr s32 WINDOW_FRAME_TILE = 16;
struct window_frame_piece_place {
    s32 x, y;
    s32 span_x, span_y;
};
void window_frame_layout(s32 x, s32 y, s32 width, s32 lines, s32 line_height,
                         window_frame_piece_place out[WINDOW_FRAME_PIECES]);
