#pragma once
// The boot display: before the 3D kit starts, the game draws straight through GX and VI with a
// command FIFO and two external frame buffers of its own. It shows the loading picture, text
// in the ROM font (disc errors before the art is loaded) and, on 50 Hz television systems, the
// question whether to display in 60 Hz.
//
// Start-up calls, in order: tile_image(loading_image), gc_native_display_init(), then
// gc_native_display_render_image() under the render-pipe mutex; gc_native_display_shutdown()
// just before the kit's display starts. Callers of the render functions hold the mutex.
#include "platform/gx/GX.h"
#include "platform/os/OSFont.h"
#include "platform/os/OSTypes.h"
#include "platform/pad/PAD.h"

struct gc_native_display_state {
    GXRenderModeObj* mode;  // stays after shutdown
    void* fifo;             // the last three are 0 after shutdown
    void* xfb1;
    void* xfb2;
};

// Four option buffers of the question screen; the option shown in capitals is the chosen one.
struct gc_prompt {
    char* title;
    char* first;
    char* second;
    u8 selection;  // non-zero: the first option is chosen
};

using gc_draw_routine = void (*)(void* argument);

inline constexpr s32 FRAME_BLAST_COUNT = 15;
inline constexpr s32 FRAME_BLAST_COUNT_PROMPT = 3;
inline constexpr u32 NATIVE_FIFO_SIZE = 65536;
inline constexpr u32 PROMPT_TITLE_SIZE = 92;
inline constexpr u32 PROMPT_OPTION_SIZE = 20;

extern gc_native_display_state gc_native_display;
extern s32 uFrameBlastCount;
extern const GXColor Black;
extern u16* pal_565;  // the loading palette as big-endian RGB565, made at its first drawing
extern OSFontHeader* FontData;
extern s16 FontSize;
extern s16 FontSpace;
extern void* LastSheet;

// Rearranges the 256 x 256 loading picture into 8 x 4 tiles (GX 8-bit colour index layout)
// into destination, which may be the picture itself.
void tile_image(u8* destination);

void gc_native_display_init();
void gc_native_display_shutdown();
// Draws one screen uFrameBlastCount times, showing each frame at a retrace.
void gc_native_display_render(gc_draw_routine draw, void* argument);
void gc_native_display_render_image();
void gc_native_display_render_text(const char* text);

// The 50/60 Hz question.
void CheckForEUR60Mode();
// Asks until an answer is confirmed with A; 60 or 50. pads holds PAD_MAX_CONTROLLERS records.
s32 gc_prompt_for_refresh_rate(PADStatus* pads);
void gcSetup60HzPAL();

// Draw routines and what they use. Text positions are pixels, y the baseline.
void render_image();
void render_text(const char* text);
void display_dragon_with_text(gc_prompt* prompt);
void display_image();
void render_text_without_clear(const char* text, s32 x, s32 y);
// Returns the pixel width of the last line written.
s32 romfont_puts(s32 x, s32 y, const char* text);
void LoadSheet(void* sheet, GXTexMapID map);
// x, y in 1/16 pixel; s, t the cell's top-left texel.
void DrawFontChar(s32 x, s32 y, s32 s, s32 t);
void DrawRectangle(s32 x, s32 y, s32 width, s32 height, GXColor colour);

// Text size in whole pixels with the ROM font loaded (0 without it).
s32 romfont_text_width(const char* text);
s32 romfont_text_height(const char* text);
// Shows the chosen option in capitals and the other in small letters (letters only).
void gc_prompt_set_case(gc_prompt* prompt);
