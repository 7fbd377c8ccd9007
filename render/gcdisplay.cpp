/*
 * Runs a small display of its own on GX and VI: it picks a television mode, allocates FIFO and
 * frame buffers, and shows a screen by drawing it repeatedly into alternating buffers. Screens are
 * draw routines passed to gc_native_display_render; each saves the projection, switches to 640 x
 * 480 coordinates, clears to black, draws and restores. The 50/60 Hz question alternates between
 * reading the pads and such short bursts, and may rebuild the whole set-up in another mode. The
 * text functions share FontData, FontSize, FontSpace and LastSheet, so the ROM font must be loaded
 * before they can draw.
 */
#include "render/gcdisplay.h"

#include "frontend/text.h"
#include "kernel/gcutils.h"
#include "kernel/jqMemHeap.h"
#include "kernel/qx_struct.h"
#include "kernel/switch.h"
#include "platform/kit3d/RwEngine.h"
#include "platform/kit3d/RwGameCubeVideo.h"
#include "platform/os/OSReport.h"
#include "platform/os/OSSettings.h"
#include "platform/vi/VI.h"
#include "render/gc_state.h"
#include "render/image.h"

#include <cstdio>
#include <cstring>

gc_native_display_state gc_native_display = {};
s32 uFrameBlastCount = FRAME_BLAST_COUNT;
const GXColor Black = {0, 0, 0, 255};
u16* pal_565 = nullptr;
OSFontHeader* FontData = nullptr;
s16 FontSize = 0;
s16 FontSpace = -16;
void* LastSheet = nullptr;

namespace {

constexpr GXColor kWhite = {255, 255, 255, 255};
constexpr u16 kPromptButtons = PAD_BUTTON_LEFT | PAD_BUTTON_RIGHT | PAD_BUTTON_A;

f32 g_saved_projection[7];

// Does not return null: running out of memory panics here, so callers use the result unchecked.
// The 32-byte alignment is what GX requires of the FIFO and the frame buffers.
void* permanent_alloc(u32 size, const char* name) {
    void* p = _jqMemMalloc(permanent_heap, size, jqMEM_ALIGN_32, name);
    if (!p) OSPanic("gcdisplay", __LINE__, "Out of memory for the %s.", name);
    return p;
}

// Clears the caller's pointer and skips null, so freeing the same block twice does nothing the
// second time.
void permanent_free(void*& p) {
    if (p) _jqMemFree(p);
    p = nullptr;
}

void free_palette() {
    // A u16* cannot bind to the void*& parameter, so a copy is freed and pal_565 has to be cleared
    // separately. The null value makes display_image convert the palette again.
    void* p = pal_565;
    permanent_free(p);
    pal_565 = nullptr;
}

// Start steps 2 to 5: FIFO and GX, VI, the copy set-up, the frame buffers, black.
void native_setup() {
    // The mode must already be chosen; everything below, including the buffer sizes, is derived
    // from it.
    GXRenderModeObj* rm = gc_native_display.mode;
    gc_native_display.fifo = permanent_alloc(NATIVE_FIFO_SIZE, "native FIFO");
    GXInit(gc_native_display.fifo, NATIVE_FIFO_SIZE);
    VIConfigure(rm);

    GXSetScissor(0, 0, rm->fbWidth, rm->efbHeight);
    GXSetDispCopySrc(0, 0, rm->fbWidth, rm->efbHeight);
    const f32 yscale = GXGetYScaleFactor(rm->efbHeight, rm->xfbHeight);
    // The line count returned for the vertical scale sets both the copy destination and the buffer
    // size, which keeps the copy within its buffer.
    const u32 lines = GXSetDispCopyYScale(yscale);
    GXSetDispCopyDst(rm->fbWidth, u16(lines));
    GXSetCopyFilter(rm->aa, rm->sample_pattern, GX_TRUE, rm->vfilter);
    GXSetPixelFmt(rm->aa ? GX_PF_RGB565_Z16 : GX_PF_RGB8_Z24, GX_ZC_LINEAR);
    GXSetFieldMode(rm->field_rendering, rm->xfbHeight < rm->viHeight ? GX_TRUE : GX_FALSE);

    // Two bytes per pixel, with the width rounded up to a multiple of 16: 640 pixels by 480 lines
    // take 614400 bytes.
    const u32 xfb_size = ((u32(rm->fbWidth) + 15) & ~15u) * lines * 2;
    gc_native_display.xfb1 = permanent_alloc(xfb_size, "frame buffer 1");
    gc_native_display.xfb2 = permanent_alloc(xfb_size, "frame buffer 2");
    // The host's memory is coherent: the data-cache flushes of the console have nothing to do.

    VISetBlack(TRUE);
    // VI settings take effect at a retrace after the flush, hence the waits before going on.
    VIFlush();
    VIWaitForRetrace();
    VIWaitForRetrace();
}

// Uses its own slot, separate from the one in gc_state, and holds one projection; the draw
// routines here must not nest their save and restore.
void save_projection() { GXGetProjectionv(g_saved_projection); }
void restore_projection() { GXSetProjectionv(g_saved_projection); }

// Fills FontData and the two text sizes; each load needs a matching free_rom_font. The buffer size
// depends on the font encoding, and failure to get the memory or the font panics.
void load_rom_font() {
    const u32 size = OSGetFontEncode() == OS_FONT_ENCODE_SJIS ? OS_FONT_SIZE_SJIS : OS_FONT_SIZE_ANSI;
    FontData = static_cast<OSFontHeader*>(get_mem(size));
    if (!FontData) OSPanic("gcdisplay", __LINE__, "Ins. memory to load ROM font.");
    if (!OSInitFont(FontData)) OSPanic("gcdisplay", __LINE__, "ROM font is available in boot ROM ver 0.8 or later.");
    FontSpace = -16;
    // Sixteen units per pixel of cell width, so glyphs are drawn at their natural size; a
    // FontSpace of -16 pulls neighbours one pixel closer.
    FontSize = s16(FontData->cell_width * 16);
}

void free_rom_font() {
    free_mem(FontData);
    FontData = nullptr;
}

// Sizes in 1/16 pixel.
s32 advance16(s32 width) { return FontSize * width / FontData->cell_width + FontSpace; }
// With FontSize at 16 times the cell width this is 16 * leading: a leading of 24 and a cell width
// of 20 give 24 * 320 / 20 = 384, or 24 pixels.
s32 line_step16() { return FontData->leading * FontSize / FontData->cell_width; }

s32 text_width16(const char* text) {
    s32 widest = 0, line = 0;
    for (const char* p = text; *p;) {
        if (*p == '\n') line = 0;
        s32 w = 0;
        // Returns the position after the character, which can be two bytes long in Shift JIS, so
        // the loop must not step by itself.
        p = OSGetFontWidth(p, &w);
        line += advance16(w);
        if (line > widest) widest = line;
    }
    return widest;
}

// An empty text counts as one line. Searching bytewise is sound in Shift JIS too, as a second byte
// is never 10.
s32 text_lines(const char* text) {
    s32 lines = 1;
    for (const char* p = text; *p; ++p)
        if (*p == '\n') ++lines;
    return lines;
}

// These three adapt the typed draw functions to the void* signature of gc_draw_routine; the
// argument must be of the type the wrapper casts to.
void draw_image(void*) { render_image(); }
void draw_text(void* text) { render_text(static_cast<const char*>(text)); }
void draw_prompt(void* prompt) { display_dragon_with_text(static_cast<gc_prompt*>(prompt)); }

// Reads both controllers until neither is settling (not ready) or failing a transfer.
void read_pads(PADStatus* pads) {
    for (;;) {
        PADReset(PAD_CHAN0_BIT | PAD_CHAN1_BIT);
        PADRead(pads);
        const auto settling = [](s8 err) { return err == PAD_ERR_NOT_READY || err == PAD_ERR_TRANSFER; };
        // Other errors, such as an empty port, end the wait, so callers must check err before
        // using the buttons.
        if (!settling(pads[0].err) && !settling(pads[1].err)) return;
    }
}

// The text, cut to the buffer (the translations all fit; a longer one must not overrun).
void copy_text(char* dst, const char* src, u32 size) {
    // The text goes through %s so that a percent sign in a translation is not taken as a format.
    std::snprintf(dst, size, "%s", src);
}

// Takes the render pipe for one burst and releases it, leaving it free while the pads are read
// between bursts.
void prompt_screen(gc_prompt* prompt) {
    gc_grab_renderpipe();
    gc_native_display_render(draw_prompt, prompt);
    gc_release_renderpipe();
}

// Latin-1 letters; 0xF7 and 0xD7 are the division and multiplication signs inside the two ranges.
// 0xFF and 0xDF are left out because they have no partner 0x20 away.
bool is_small_letter(u8 c) { return (c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7); }
bool is_capital(u8 c) { return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7); }

void set_case(char* text, bool capitals) {
    for (char* p = text; *p; ++p) {
        // Taken as unsigned because accented letters would be negative in a signed char. Bit 0x20
        // separates the cases: 0xE9 becomes 0xC9, and the length never changes.
        const u8 c = static_cast<u8>(*p);
        if (capitals && is_small_letter(c)) *p = char(c & ~0x20);
        if (!capitals && is_capital(c)) *p = char(c | 0x20);
    }
}

} // namespace

void tile_image(u8* destination) {
    // Tiles are gathered in a scratch block because the destination may be loading_image itself,
    // whose later rows are still to be read. Tiling the picture in place a second time would
    // scramble it.
    u8* block = static_cast<u8*>(get_mem(LOADING_IMAGE_SIZE));
    if (!block) OSPanic("gcdisplay", __LINE__, "Out of memory for tiling the loading picture.");
    u8* out = block;
    for (u32 t = 0; t < 2048; ++t) {
        // There are 32 tiles across and 64 down: tile 33 starts at row 4, column 8.
        const u32 row0 = 4 * (t / 32), col0 = 8 * (t % 32);
        for (u32 r = 0; r < 4; ++r, out += 8)
            std::memcpy(out, &loading_image[(row0 + r) * LOADING_IMAGE_WIDTH + col0], 8);
    }
    std::memcpy(destination, block, LOADING_IMAGE_SIZE);
    free_mem(block);
}

void gc_native_display_init() {
    gc_grab_renderpipe();
    VIInit();
    // Changes the library's shared mode object, so gcSetup60HzPAL gets the same picture. An origin
    // of 30 and a width of 660 leave 30 on each side of 720.
    GXEurgb60Hz480IntDf.viXOrigin = 30;
    GXEurgb60Hz480IntDf.viWidth = 660;
    bool ask = true;
    switch (VIGetTvFormat()) {
    case VI_MPAL:
        gc_native_display.mode = &GXMpal480IntDf;
        ask = false;
        break;
    case VI_EURGB60: gc_native_display.mode = &GXEurgb60Hz480IntDf; break;
    case VI_NTSC:
        // A 60 Hz television: its own mode, nothing to ask.
        gc_native_display.mode = &GXNtsc480IntDf;
        ask = false;
        break;
    default: gc_native_display.mode = &Custom574IntDf; break;
    }
    native_setup();
    gc_release_renderpipe();
    // Comes after the set-up and the release, because the question draws into the new buffers and
    // takes the render pipe itself.
    if (ask) CheckForEUR60Mode();
}

void gc_native_display_shutdown() {
    // The graphics processor must finish and the screen be black before the FIFO and the frame
    // buffers still in use are freed.
    GXDrawDone();
    VISetBlack(TRUE);
    VIFlush();
    VIWaitForRetrace();
    permanent_free(gc_native_display.xfb2);
    permanent_free(gc_native_display.xfb1);
    permanent_free(gc_native_display.fifo);
    free_palette();
}

void gc_native_display_render(gc_draw_routine draw, void* argument) {
    void* fb[2] = {gc_native_display.xfb1, gc_native_display.xfb2};
    // After shutdown the buffers are null, and the kit's own pair is used instead, so this also
    // works once the kit's display runs.
    if (!fb[0]) RwGameCubeGetXFBs(&fb[0], &fb[1]);
    const GXRenderModeObj* rm = gc_native_display.mode;
    const u16 width = rm ? rm->fbWidth : 640, height = rm ? rm->efbHeight : 480;

    GXSetCoPlanar(GX_DISABLE);
    GXSetCullMode(GX_CULL_BACK);
    GXSetClipMode(GX_CLIP_ENABLE);
    GXSetScissor(0, 0, width, height);
    GXSetNumIndStages(0);
    GXSetFog(GX_FOG_NONE, 0, 0, 0, 0, Black);
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);
    GXSetColorUpdate(GX_TRUE);
    GXSetAlphaUpdate(GX_TRUE);
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    GXSetZCompLoc(GX_TRUE);
    GXSetDither(GX_TRUE);
    GXSetDstAlpha(GX_FALSE, 0);
    GXSetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR);
    const f32 identity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}};
    GXLoadPosMtxImm(identity, GX_PNMTX0);
    VISetBlack(FALSE);
    VIFlush();
    // Each copy below also clears the embedded buffer for the next frame, to black and to the
    // farthest 24-bit depth.
    GXSetCopyClear(Black, 0xFFFFFF);

    u32 current = 0;
    bool first = true;
    for (s32 i = 0; i < uFrameBlastCount; ++i) {
        // None of the boot display's modes renders fields, so there is no field jitter.
        GXSetViewport(0, 0, width, height, 0, 1);
        if (draw) draw(argument);
        GXCopyDisp(fb[current], GX_TRUE);
        // Waits until the copy is complete before the buffer is handed to VI; otherwise an
        // unfinished frame could be shown.
        GXDrawDone();
        if (first) {
            VISetBlack(FALSE);
            first = false;
        }
        VISetNextFrameBuffer(fb[current]);
        VIFlush();
        VIWaitForRetrace();
        current ^= 1;
    }
}

void gc_native_display_render_image() { gc_native_display_render(draw_image, nullptr); }

void gc_native_display_render_text(const char* text) {
    // Loaded once around the whole burst, since render_text expects the font to be there and draws
    // just the black background without it.
    load_rom_font();
    gc_native_display_render(draw_text, const_cast<char*>(text));
    free_rom_font();
}

void CheckForEUR60Mode() {
    PADStatus pads[PAD_MAX_CONTROLLERS];
    // Shorter bursts make the question respond faster: the pads are read every 3 frames instead of
    // every 15. Both ways out restore the normal count.
    uFrameBlastCount = FRAME_BLAST_COUNT_PROMPT;
    init_controller();
    read_pads(pads);
    const auto holds_b = [](const PADStatus& p) { return p.err == PAD_ERR_NONE && (p.buttons & PAD_BUTTON_B); };
    // The question appears if the console's 60 Hz setting is on or B is held on either of the
    // first two pads; otherwise the mode already set up stays.
    if (!OSGetEuRgb60Mode() && !holds_b(pads[0]) && !holds_b(pads[1])) {
        uFrameBlastCount = FRAME_BLAST_COUNT;
        return;
    }
    const s32 rate = gc_prompt_for_refresh_rate(pads);
    if (rate == 60)
        gcSetup60HzPAL();
    else
        OSSetEuRgb60Mode(0);
    char message[PROMPT_TITLE_SIZE];
    // String 180 serves as the format and receives the rate as an integer, so its translations
    // must keep a matching conversion.
    std::snprintf(message, sizeof message, get_string(180), rate);
    char none[2][1] = {{0}, {0}};
    gc_prompt confirmation = {message, none[0], none[1], 0};
    // 36 bursts of 3 frames wait for at least 108 retraces, about 1.8 seconds at 60 Hz or 2.2 at
    // 50 Hz, with the reset switch polled between bursts.
    for (s32 i = 0; i < 36; ++i) {
        prompt_screen(&confirmation);
        handle_reset_switch();
    }
    uFrameBlastCount = FRAME_BLAST_COUNT;
}

s32 gc_prompt_for_refresh_rate(PADStatus* pads) {
    // Local copies are needed because gc_prompt_set_case rewrites the options in place at each
    // drawing.
    char title[PROMPT_TITLE_SIZE], yes[PROMPT_OPTION_SIZE], no[PROMPT_OPTION_SIZE];
    copy_text(title, get_string(177), sizeof title);
    copy_text(yes, get_string(178), sizeof yes);
    copy_text(no, get_string(179), sizeof no);
    gc_prompt prompt = {title, yes, no, 1};
    OSReport("gcdisplay: asking whether to display in 60 Hz\n");
    for (bool confirmed = false; !confirmed;) {
        read_pads(pads);
        handle_reset_switch();
        for (s32 chan = 0; chan < 2; ++chan) {
            const PADStatus& p = pads[chan];
            // The first pad with a relevant button decides this round, so pad 0 goes before pad 1.
            // Left and right go before A: pressing left and A together selects without confirming.
            if (p.err != PAD_ERR_NONE || !(p.buttons & kPromptButtons)) continue;
            if (p.buttons & PAD_BUTTON_LEFT)
                prompt.selection = 1;
            else if (p.buttons & PAD_BUTTON_RIGHT)
                prompt.selection = 0;
            else
                confirmed = true;
            break;
        }
        prompt_screen(&prompt);
    }
    const s32 rate = prompt.selection ? 60 : 50;
    OSReport("gcdisplay: %d Hz chosen\n", rate);
    return rate;
}

void gcSetup60HzPAL() {
    gc_grab_renderpipe();
    OSSetEuRgb60Mode(1);
    // The old buffers and FIFO may be freed only when drawing has finished and the screen is
    // black. The new mode must be in place before native_setup reads it; the screen then stays
    // black until the next render call.
    GXDrawDone();
    VISetBlack(TRUE);
    VIFlush();
    VIWaitForRetrace();
    permanent_free(gc_native_display.xfb1);
    permanent_free(gc_native_display.xfb2);
    permanent_free(gc_native_display.fifo);
    free_palette();
    gc_native_display.mode = &GXEurgb60Hz480IntDf;
    native_setup();
    gc_release_renderpipe();
}

void render_image() {
    save_projection();
    set_2d_projection();
    // The rectangle must come before the picture: it leaves stage 0 on GX_REPLACE, which
    // display_image relies on without setting it.
    DrawRectangle(0, 0, 640, 480, Black);
    display_image();
    restore_projection();
}

void render_text(const char* text) {
    save_projection();
    set_2d_projection();
    DrawRectangle(0, 0, 640, 480, Black);
    // Draws with the replace stage left by DrawRectangle, so the glyphs show the sheet's own
    // colours.
    if (FontData)
        romfont_puts((640 - romfont_text_width(text)) / 2, (480 - romfont_text_height(text)) / 2, text);
    restore_projection();
}

void display_dragon_with_text(gc_prompt* prompt) {
    save_projection();
    set_2d_projection();
    DrawRectangle(0, 0, 640, 480, Black);
    display_image();
    load_rom_font();
    const s32 title_height = romfont_text_height(prompt->title);
    render_text_without_clear(prompt->title, (640 - romfont_text_width(prompt->title)) / 2, 350);
    // Must precede the width measurements below, as capitals and small letters differ in width.
    gc_prompt_set_case(prompt);
    // The options move down with the title: a title 24 pixels high puts them at 398, centred on x
    // = 220 and x = 420.
    const s32 y = 2 * title_height + 350;
    render_text_without_clear(prompt->first, 320 - 100 - romfont_text_width(prompt->first) / 2, y);
    render_text_without_clear(prompt->second, 320 + 100 - romfont_text_width(prompt->second) / 2, y);
    free_rom_font();
    restore_projection();
}

void gc_prompt_set_case(gc_prompt* prompt) {
    set_case(prompt->first, prompt->selection != 0);
    set_case(prompt->second, prompt->selection == 0);
}

void display_image() {
    if (!pal_565) {
        pal_565 = static_cast<u16*>(permanent_alloc(LOADING_PALETTE_ENTRIES * 2, "converted palette"));
        u8* out = reinterpret_cast<u8*>(pal_565);
        for (u32 i = 0; i < LOADING_PALETTE_ENTRIES; ++i) {
            const u16 v = loading_palette[i];
            // Moves the low five bits to red, the middle five to the upper bits of the six-bit
            // green and the next five to blue, dropping bit 15: 0x7FFF becomes 0xFFDF.
            const u16 c = u16((v & 31) << 11 | ((v >> 5) & 31) << 6 | ((v >> 10) & 31));
            out[2 * i] = u8(c >> 8); // the graphics processor reads tables big-endian
            out[2 * i + 1] = u8(c);
        }
    }
    GXTlutObj tlut;
    GXInitTlutObj(&tlut, pal_565, GX_TL_RGB565, LOADING_PALETTE_ENTRIES);
    GXLoadTlut(&tlut, GX_TLUT0);
    GXTexObj tex;
    // The colour-index format expects 8 x 4 tiles, so tile_image must have rearranged
    // loading_image beforehand.
    GXInitTexObjCI(&tex, loading_image, LOADING_IMAGE_WIDTH, LOADING_IMAGE_HEIGHT, GX_TF_C8, GX_CLAMP,
                   GX_CLAMP, GX_FALSE, GX_TLUT0);
    GXInitTexObjLOD(&tex, GX_LINEAR, GX_LINEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(&tex, GX_TEXMAP1);

    // Lets the vertices give whole texels: 256 becomes 1.0. The quad below is 256 x 256 pixels,
    // one per texel, centred by (640 - 256) / 2 = 192 and (480 - 256) / 2 = 112.
    const f32 scale[3][4] = {{1.0f / 256, 0, 0, 0}, {0, 1.0f / 256, 0, 0}, {0, 0, 1, 0}};
    GXLoadTexMtxImm(scale, GX_TEXMTX1, GX_MTX2x4);
    GXSetNumTexGens(1);
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX1);
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP1, GX_COLOR_NULL);

    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XY, GX_S16, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_S16, 0);
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    GXPosition2s16(192, 112); GXTexCoord2s16(0, 0);
    GXPosition2s16(448, 112); GXTexCoord2s16(256, 0);
    GXPosition2s16(448, 368); GXTexCoord2s16(256, 256);
    GXPosition2s16(192, 368); GXTexCoord2s16(0, 256);
    GXEnd();
}

void render_text_without_clear(const char* text, s32 x, s32 y) {
    GXSetNumChans(1);
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_REG, 0, GX_DF_NONE, GX_AF_NONE);
    GXSetChanMatColor(GX_COLOR0A0, kWhite);
    GXSetChanAmbColor(GX_COLOR0A0, kWhite);
    GXSetNumTexGens(1);
    // Provisional: LoadSheet switches this to its scaling matrix at the first character.
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
    romfont_puts(x, y, text);
}

s32 romfont_puts(s32 x, s32 y, const char* text) {
    if (!FontData) return 0;
    // Forces the first character to load its sheet and texture matrix again, since other drawing
    // may have changed them and the font may sit at a new address.
    LastSheet = nullptr;
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    // Four fraction bits put positions in 1/16 pixel, so a signed 16-bit coordinate reaches just
    // under 2048 pixels.
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XY, GX_S16, 4);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_S16, 0);
    const s32 x0 = x * 16;
    s32 cx = x0, cy = y * 16;
    for (const char* p = text; *p;) {
        if (*p == '\n') {
            cy += line_step16();
            cx = x0;
            ++p;
            continue;
        }
        void* sheet = nullptr;
        s32 s = 0, t = 0, w = 0;
        p = OSGetFontTexture(p, &sheet, &s, &t, &w);
        LoadSheet(sheet, GX_TEXMAP0);
        DrawFontChar(cx, cy, s, t);
        cx += advance16(w);
    }
    // Rounds up to whole pixels: 33 sixteenths give 3.
    return (cx - x0 + 15) / 16;
}

void LoadSheet(void* sheet, GXTexMapID map) {
    // Consecutive characters mostly share a sheet, so the texture and matrix are loaded just when
    // it changes.
    if (sheet == LastSheet || !FontData) return;
    GXTexObj tex;
    GXInitTexObj(&tex, sheet, FontData->sheet_width, FontData->sheet_height, GXTexFmt(FontData->sheet_format),
                 GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXInitTexObjLOD(&tex, GX_LINEAR, GX_LINEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(&tex, map);
    const f32 scale[3][4] = {{1.0f / FontData->sheet_width, 0, 0, 0}, {0, 1.0f / FontData->sheet_height, 0, 0},
                             {0, 0, 1, 0}};
    GXLoadTexMtxImm(scale, GX_TEXMTX0, GX_MTX2x4);
    GXSetNumTexGens(1);
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX0);
    LastSheet = sheet;
}

void DrawFontChar(s32 x, s32 y, s32 s, s32 t) {
    // y is the baseline, with the ascent above and the descent below. The quad is a whole cell
    // wide while the pen advances by the glyph's width, so neighbouring quads can overlap.
    const s32 top = y - FontData->ascent * FontSize / FontData->cell_width;
    const s32 bottom = y + FontData->descent * FontSize / FontData->cell_width;
    const s32 cw = FontData->cell_width, ch = FontData->cell_height;
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    GXPosition2s16(s16(x), s16(top)); GXTexCoord2s16(s16(s), s16(t));
    GXPosition2s16(s16(x + FontSize), s16(top)); GXTexCoord2s16(s16(s + cw), s16(t));
    GXPosition2s16(s16(x + FontSize), s16(bottom)); GXTexCoord2s16(s16(s + cw), s16(t + ch));
    GXPosition2s16(s16(x), s16(bottom)); GXTexCoord2s16(s16(s), s16(t + ch));
    GXEnd();
}

void DrawRectangle(s32 x, s32 y, s32 width, s32 height, GXColor colour) {
    GXSetNumChans(1);
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_REG, 0, GX_DF_NONE, GX_AF_NONE);
    GXSetChanMatColor(GX_COLOR0A0, colour);
    GXSetChanAmbColor(GX_COLOR0A0, colour);
    GXSetNumTexGens(0);
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XY, GX_S16, 0);
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    GXPosition2s16(s16(x), s16(y));
    GXPosition2s16(s16(x + width), s16(y));
    GXPosition2s16(s16(x + width), s16(y + height));
    GXPosition2s16(s16(x), s16(y + height));
    GXEnd();
    // Leaves a plain textured stage without a colour channel for what follows; display_image
    // depends on the GX_REPLACE set here.
    GXSetNumChans(0);
    GXSetNumTexGens(0);
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
    GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);
}

// Rounds up, so a centred text is never measured narrower than its sixteenths.
s32 romfont_text_width(const char* text) { return FontData ? (text_width16(text) + 15) / 16 : 0; }

s32 romfont_text_height(const char* text) {
    return FontData ? (text_lines(text) * line_step16() + 15) / 16 : 0;
}
