/*
 * Turns a built-in bitmap font into one small texture per character set and draws strings from it,
 * one textured quad per character. Text is either drawn at once or copied into a queue shared by
 * all character sets, which a flush draws in the order queued and then empties. Queue entries keep
 * a plain pointer to their character set, so destroying a set first takes its entries out. Drawing
 * saves the three render states it changes and puts them back afterwards.
 */
#include "platform/kit3d/RtCharset.h"

#include "platform/kit3d/RwEngine.h"
#include "platform/kit3d/RwIm2D.h"
#include "platform/kit3d/RwImage.h"
#include "platform/kit3d/RwRenderState.h"
#include "platform/kit3d/RwTexture.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The 64 cells form 16 columns and 4 rows, so the raster measures 128 by 32 texels.
constexpr int kCell = 8, kCols = 16, kFirst = 32, kCount = 64; // codes 32..95

// 5 x 7 glyphs, rows top first, bit 4 the leftmost column; codes 32..95.
const RwUInt8 kGlyphs[kCount][7] = {
    {0, 0, 0, 0, 0, 0, 0},                                  // space
    {4, 4, 4, 4, 4, 0, 4},                                  // !
    {10, 10, 0, 0, 0, 0, 0},                                // "
    {10, 31, 10, 10, 10, 31, 10},                           // #
    {4, 15, 20, 14, 5, 30, 4},                              // $
    {24, 25, 2, 4, 8, 19, 3},                               // %
    {12, 18, 20, 8, 21, 18, 13},                            // &
    {4, 4, 0, 0, 0, 0, 0},                                  // '
    {2, 4, 8, 8, 8, 4, 2},                                  // (
    {8, 4, 2, 2, 2, 4, 8},                                  // )
    {0, 4, 21, 14, 21, 4, 0},                               // *
    {0, 4, 4, 31, 4, 4, 0},                                 // +
    {0, 0, 0, 0, 12, 4, 8},                                 // ,
    {0, 0, 0, 31, 0, 0, 0},                                 // -
    {0, 0, 0, 0, 0, 12, 12},                                // .
    {0, 1, 2, 4, 8, 16, 0},                                 // /
    {14, 17, 19, 21, 25, 17, 14},                           // 0
    {4, 12, 4, 4, 4, 4, 14},                                // 1
    {14, 17, 1, 2, 4, 8, 31},                               // 2
    {31, 2, 4, 2, 1, 17, 14},                               // 3
    {2, 6, 10, 18, 31, 2, 2},                               // 4
    {31, 16, 30, 1, 1, 17, 14},                             // 5
    {6, 8, 16, 30, 17, 17, 14},                             // 6
    {31, 1, 2, 4, 8, 8, 8},                                 // 7
    {14, 17, 17, 14, 17, 17, 14},                           // 8
    {14, 17, 17, 15, 1, 2, 12},                             // 9
    {0, 12, 12, 0, 12, 12, 0},                              // :
    {0, 12, 12, 0, 12, 4, 8},                               // ;
    {2, 4, 8, 16, 8, 4, 2},                                 // <
    {0, 0, 31, 0, 31, 0, 0},                                // =
    {8, 4, 2, 1, 2, 4, 8},                                  // >
    {14, 17, 1, 2, 4, 0, 4},                                // ?
    {14, 17, 1, 13, 21, 21, 14},                            // @
    {14, 17, 17, 31, 17, 17, 17},                           // A
    {30, 17, 17, 30, 17, 17, 30},                           // B
    {14, 17, 16, 16, 16, 17, 14},                           // C
    {28, 18, 17, 17, 17, 18, 28},                           // D
    {31, 16, 16, 30, 16, 16, 31},                           // E
    {31, 16, 16, 30, 16, 16, 16},                           // F
    {14, 17, 16, 23, 17, 17, 15},                           // G
    {17, 17, 17, 31, 17, 17, 17},                           // H
    {14, 4, 4, 4, 4, 4, 14},                                // I
    {7, 2, 2, 2, 2, 18, 12},                                // J
    {17, 18, 20, 24, 20, 18, 17},                           // K
    {16, 16, 16, 16, 16, 16, 31},                           // L
    {17, 27, 21, 21, 17, 17, 17},                           // M
    {17, 17, 25, 21, 19, 17, 17},                           // N
    {14, 17, 17, 17, 17, 17, 14},                           // O
    {30, 17, 17, 30, 16, 16, 16},                           // P
    {14, 17, 17, 17, 21, 18, 13},                           // Q
    {30, 17, 17, 30, 20, 18, 17},                           // R
    {15, 16, 16, 14, 1, 1, 30},                             // S
    {31, 4, 4, 4, 4, 4, 4},                                 // T
    {17, 17, 17, 17, 17, 17, 14},                           // U
    {17, 17, 17, 17, 17, 10, 4},                            // V
    {17, 17, 17, 21, 21, 21, 10},                           // W
    {17, 17, 10, 4, 10, 17, 17},                            // X
    {17, 17, 17, 10, 4, 4, 4},                              // Y
    {31, 1, 2, 4, 8, 16, 31},                               // Z
    {14, 8, 8, 8, 8, 8, 14},                                // [
    {0, 16, 8, 4, 2, 1, 0},                                 // backslash
    {14, 2, 2, 2, 2, 2, 14},                                // ]
    {4, 10, 17, 0, 0, 0, 0},                                // ^
    {0, 0, 0, 0, 0, 0, 31},                                 // _
};

// One waiting string. The text is a copy with its terminating zero, but the character set is only
// borrowed and must live until the entry is drawn or dropped.
struct Queued {
    RtCharset* set;
    RwInt32 x, y;
    RwBool hideSpaces;
    std::vector<RwChar> text;
};
std::vector<Queued> g_queue;

// Maps a character to its cell, with '?' standing in for codes outside the font. For example 'a'
// (97) becomes 'A' (65) and gives cell 33, while a newline (10) gives cell 31, the question mark.
// The unsigned parameter keeps codes above 127 from turning negative.
int cell_of(unsigned char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
    if (c < kFirst || c >= kFirst + kCount) c = '?';
    return c - kFirst;
}

// Render states are passed as pointers, so small integers travel as pointer values.
void* as_value(intptr_t v) { return reinterpret_cast<void*>(v); }

void draw(RtCharset* cs, const RwChar* s, RwInt32 x, RwInt32 y, RwBool hideSpaces) {
    const RwReal tw = RwReal(kCols * kCell), th = RwReal((kCount / kCols) * kCell);
    RwRaster* before = nullptr;
    RwUInt32 filter = rwFILTERLINEAR;
    // The caller's states are read before any is changed, so that the end of the function can
    // restore them.
    RwRenderStateGet(rwRENDERSTATETEXTURERASTER, &before);
    RwRenderStateGet(rwRENDERSTATETEXTUREFILTER, &filter);
    RwUInt32 vertexAlpha = 0;
    RwRenderStateGet(rwRENDERSTATEVERTEXALPHAENABLE, &vertexAlpha);
    RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, as_value(1)); // the background's alpha
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, cs->raster);
    // Each texel covers one pixel, so nearest filtering keeps the glyph edges sharp.
    RwRenderStateSet(rwRENDERSTATETEXTUREFILTER, as_value(rwFILTERNEAREST));
    const RwReal z = RwIm2DGetNearScreenZ();
    for (RwInt32 i = 0; s[i]; ++i, x += kCell) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The loop header still advances x, so a hidden space keeps its width and the following
        // text stays in place.
        if (c == ' ' && hideSpaces) continue;
        const int cell = cell_of(c);
        // Texture coordinates of the cell's corners. For 'A', cell 33, the column is 1 and the row
        // 2: u runs from 8/128 = 0.0625 to 0.125 and v from 16/32 = 0.5 to 0.75.
        const RwReal u0 = RwReal((cell % kCols) * kCell) / tw, v0 = RwReal((cell / kCols) * kCell) / th;
        const RwReal u1 = u0 + kCell / tw, v1 = v0 + kCell / th;
        RwIm2DVertex v[4];
        // Corner order is top left, bottom left, top right, bottom right, as a triangle strip
        // needs: its two triangles share the edge between the middle two corners.
        const RwReal xs[4] = {RwReal(x), RwReal(x), RwReal(x + kCell), RwReal(x + kCell)};
        const RwReal ys[4] = {RwReal(y), RwReal(y + kCell), RwReal(y), RwReal(y + kCell)};
        const RwReal us[4] = {u0, u0, u1, u1}, vs[4] = {v0, v1, v0, v1};
        for (int k = 0; k < 4; ++k) v[k] = {xs[k], ys[k], z, 1.0f, {255, 255, 255, 255}, us[k], vs[k]};
        RwIm2DRenderPrimitive(rwPRIMTYPETRISTRIP, v, 4);
    }
    RwRenderStateSet(rwRENDERSTATETEXTUREFILTER, as_value(intptr_t(filter)));
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, before);
    RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, as_value(intptr_t(vertexAlpha)));
}

} // namespace

RwBool RtCharsetOpen() { return TRUE; }
// Queued text is dropped undrawn. The character sets themselves are not freed here; each needs its
// own RtCharsetDestroy.
void RtCharsetClose() { g_queue.clear(); }

// Paints all cells into a temporary 32-bit image, then copies that into a texture raster. Both
// colours are read through their pointers, so neither may be null. Returns null if an allocation
// or the copy fails.
RtCharset* RtCharsetCreate(const RwRGBA* fg, const RwRGBA* bg) {
    const RwInt32 w = kCols * kCell, h = (kCount / kCols) * kCell;
    RwImage* im = RwImageCreate(w, h, 32);
    if (!im || !RwImageAllocatePixels(im)) {
        RwImageDestroy(im);
        return nullptr;
    }
    for (int cell = 0; cell < kCount; ++cell)
        for (int py = 0; py < kCell; ++py)
            for (int px = 0; px < kCell; ++px) {
                // The glyph fills columns 1 to 5 and rows 0 to 6 of its cell; the rest is
                // background and separates neighbouring characters. The range tests come first, so
                // the table is never read past row 6 and the shift stays within 0 to 4. In the
                // second row of 'T', value 4, only px 3 is lit: 4 >> 2 is 1.
                const bool on = px >= 1 && px < 6 && py < 7 && (kGlyphs[cell][py] >> (5 - px)) & 1;
                const RwRGBA c = on ? *fg : *bg;
                // The stride counts bytes per image row and a pixel takes 4 bytes. Cell 33 with py
                // 0 and px 1 lands in row 16, pixel 9, at byte 16 * stride + 36.
                RwUInt8* p = im->cpPixels + ((cell / kCols) * kCell + py) * im->stride + ((cell % kCols) * kCell + px) * 4;
                p[0] = c.red, p[1] = c.green, p[2] = c.blue, p[3] = c.alpha;
            }
    auto* cs = static_cast<RtCharset*>(RwMalloc(sizeof(RtCharset)));
    RwRaster* r = RwRasterCreate(w, h, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    // The two allocations are checked together, so one may have succeeded when the other failed;
    // whatever was made is released here.
    if (!cs || !r || !RwRasterSetFromImage(r, im)) {
        RwFree(cs);
        RwRasterDestroy(r);
        RwImageDestroy(im);
        return nullptr;
    }
    RwImageDestroy(im);
    cs->raster = r;
    cs->desc = {kCell, kCell, kCount, kCols, kCount / kCols};
    return cs;
}

RwBool RtCharsetDestroy(RtCharset* cs) {
    if (!cs) return FALSE;
    // Entries of this set must go before it is freed, or a later flush would draw through a
    // dangling pointer. Walking backwards means an erase shifts only entries already checked.
    for (size_t i = g_queue.size(); i-- > 0;)
        if (g_queue[i].set == cs) g_queue.erase(g_queue.begin() + long(i));
    RwRasterDestroy(cs->raster);
    RwFree(cs);
    return TRUE;
}

RtCharset* RtCharsetGetDesc(RtCharset* cs, RtCharsetDesc* desc) {
    *desc = cs->desc;
    return cs;
}

RtCharset* RtCharsetPrint(RtCharset* cs, const RwChar* string, RwInt32 x, RwInt32 y) {
    if (!cs || !string) return nullptr;
    draw(cs, string, x, y, FALSE);
    return cs;
}

RtCharset* RtCharsetPrintBuffered(RtCharset* cs, const RwChar* string, RwInt32 x, RwInt32 y, RwBool hideSpaces) {
    if (!cs || !string) return nullptr;
    // The extra 1 copies the terminating zero, at which the loop in draw stops. The caller may
    // reuse its string as soon as this returns.
    g_queue.push_back({cs, x, y, hideSpaces, std::vector<RwChar>(string, string + std::strlen(string) + 1)});
    return cs;
}

RwBool RtCharsetBufferFlush() {
    for (const Queued& q : g_queue) draw(q.set, q.text.data(), q.x, q.y, q.hideSpaces);
    g_queue.clear();
    return TRUE;
}
