/*
 * Records what the next copies out of the embedded frame buffer read, how large they come out and
 * what they clear to, then starts them. The setters only write fields of the shared gx state. No
 * copy is asked for until GXCopyDisp or GXCopyTex passes its destination to the frame code, so
 * source, size and clear values have to be set first. Display copies can also stretch vertically,
 * by a factor that GXGetYScaleFactor works out from the two heights.
 */
#include "platform/gx/GXFrameBuffer.h"

#include "platform/gx/GXFrame.h"
#include "platform/gx/GXState.h"

#include <cstring>

using gx::state;

#define GX_SAMPLES_6 {{6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}}
#define GX_VFILTER_DF {8, 8, 10, 12, 10, 8, 8}

// TV modes as the video layer numbers them: format << 2 | interlaced (0).
GXRenderModeObj GXNtsc480IntDf = {0, 640, 480, 480, 40, 0, 640, 480, 1, 0, 0, GX_SAMPLES_6, GX_VFILTER_DF};
GXRenderModeObj GXMpal480IntDf = {8, 640, 480, 480, 40, 0, 640, 480, 1, 0, 0, GX_SAMPLES_6, GX_VFILTER_DF};
GXRenderModeObj GXEurgb60Hz480IntDf = {20, 640, 480, 480, 40, 0, 640, 480, 1, 0, 0, GX_SAMPLES_6, GX_VFILTER_DF};

void GXSetDispCopySrc(u16 left, u16 top, u16 wd, u16 ht) {
    u16* r = state().disp_src;
    r[0] = left; r[1] = top; r[2] = wd; r[3] = ht;
}

void GXSetDispCopyDst(u16 wd, u16 ht) {
    state().disp_dst_width = wd;
    state().disp_dst_lines = ht;
}

namespace {
// The copy's vertical scale is a 9-bit step of 1/256 of a source line.
u32 yscale_step(f32 vscale) {
    // A scale of zero or less counts as 1:1, which is step 256.
    if (vscale <= 0.0f) return 256;
    u32 step = u32(256.0f / vscale) & 0x1FF;
    // lines_for divides by the step, so it must not be zero.
    return step ? step : 1;
}
u32 lines_for(u32 efb_height, u32 step) { return efb_height ? (efb_height - 1) * 256 / step + 1 : 0; }
} // namespace

f32 GXGetYScaleFactor(u16 efb_height, u16 xfb_height) {
    if (!efb_height || !xfb_height) return 1.0f;
    f32 f = f32(xfb_height) / f32(efb_height);
    // For 448 source lines and 480 wanted, the step starts at 238, which makes 481 lines. Step 239
    // would make only 479, so 238 stays and the result is 256/238, about 1.076.
    u32 step = yscale_step(f);
    // Nudge the step until the copy makes exactly the lines asked for (or the nearest above).
    while (step > 1 && lines_for(efb_height, step) < xfb_height) --step;
    while (step < 511 && lines_for(efb_height, step + 1) >= xfb_height) ++step;
    return 256.0f / f32(step);
}

u32 GXSetDispCopyYScale(f32 vscale) {
    state().disp_yscale = vscale;
    // The line count uses the source height as it is now, so GXSetDispCopySrc comes before this
    // call.
    return lines_for(state().disp_src[3], yscale_step(vscale));
}

void GXSetCopyClear(GXColor clear_clr, u32 clear_z) {
    state().copy_clear = clear_clr;
    state().copy_clear_z = clear_z & 0xFFFFFF;
}

void GXSetCopyFilter(GXBool, const u8[12][2], GXBool, const u8[7]) {}
void GXSetDispCopyGamma(GXGamma gamma) { state().gamma = u8(gamma); }

void GXSetFieldMode(GXBool field_mode, GXBool half_aspect_ratio) {
    state().field_mode = field_mode;
    state().half_aspect = half_aspect_ratio;
}

void GXCopyDisp(void* dest, GXBool clear) { gx::frame_copy_disp(dest, clear != 0); }

void GXSetTexCopySrc(u16 left, u16 top, u16 wd, u16 ht) {
    u16* r = state().tex_src;
    r[0] = left; r[1] = top; r[2] = wd; r[3] = ht;
}

void GXSetTexCopyDst(u16 wd, u16 ht, u32 fmt, GXBool mipmap) {
    gx::State& s = state();
    s.tex_dst_mip = mipmap ? 1 : 0;
    // The stored size is the one after filtering: 640 wide becomes 320, and an odd size rounds
    // down.
    s.tex_dst_width = mipmap ? u16(wd / 2) : wd;
    s.tex_dst_height = mipmap ? u16(ht / 2) : ht;
    s.tex_dst_fmt = u8(fmt);
}

void GXCopyTex(void* dest, GXBool clear) { gx::frame_copy_tex(dest, clear != 0); }
