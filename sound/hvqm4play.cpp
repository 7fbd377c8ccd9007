/*
 * Plays one movie on the calling thread, with a display thread for pictures and two stream
 * callbacks for sound. mpeg_fullscreen sets everything up, starts the player, then polls the
 * drive, the player and the skip test once a retrace. Pictures are converted from YUV into one
 * texture and drawn to alternating frame buffers. Sound goes from the player into two rings, and
 * from there block by block into the stream buffers. In tear-down the display thread ends and the
 * streams go quiet before the player closes; the buffers are freed after that.
 */
#include "sound/hvqm4play.h"

#include <algorithm>
#include <cstring>

#include "assets/tazkFile.h"
#include "kernel/gcutils.h"
#include "kernel/qx_mem.h"
#include "platform/dvd/DVD.h"
#include "platform/gx/GX.h"
#include "platform/moviekit/HVQM4.h"
#include "platform/os/OSCache.h"
#include "platform/os/OSInterrupt.h"
#include "platform/os/OSMutex.h"
#include "platform/os/OSReport.h"
#include "platform/vi/VI.h"
#include "sound/movieplayer.h"

HVQM4PlayerEx* PlayerHandle = nullptr;
s32 err = 0;
movie_frame_callback gSubtitle = nullptr;
// Run flag of the display thread: it must be 1 before the thread first runs, and any other value
// ends its loop.
s32 MOVIE_DISP_THREAD = 0;
// While 1, the main loop looks after drive problems itself and dvd_status_callback stays out of
// it.
s32 sInMainLoop = 0;
// Both rings share one write count, and each channel has its own read count. The counts keep
// growing and are reduced modulo the ring size only when indexing, so write - read is the number
// of unread samples.
movie_sound_rings gMovieRings = {};
u8* RGBtextureImage = nullptr;
s16* pStreamBufL = nullptr;
s16* pStreamBufR = nullptr;
SND_STREAMID StreamL = SND_ID_ERROR;
SND_STREAMID StreamR = SND_ID_ERROR;

namespace {

GXRenderModeObj* RenderMode = nullptr;
void* FrameBuffer[2] = {};
void* FrameBufferDisp = nullptr;
// The frame buffer the next picture is copied to; it flips between 0 and 1 after each picture.
s32 FrameBufferPage = 0;
s32 ClearFlag[2] = {};
u32 FrameBufferSize = 0;
u32 TextOffset = 0;
GXTexObj RGBtexture = {};
OSThread vDispThread;
u8* vDispThreadStack = nullptr;
movie_run_counts counts = {};
bool close_fault = false;

constexpr u32 kStreamBytes = MOVIE_STREAM_SAMPLES * 2;
constexpr u32 kRingBytes = MOVIE_RING_SAMPLES * 2;

void* movie_alloc_aligned(u32 bytes, const char* tag) {
    // The movie heap's big blocks are 32-byte aligned.
    void* block = _MovieBigMalloc(bytes, 0, tag);
    // Zeroed so that rings and stream buffers start as silence.
    if (block) std::memset(block, 0, bytes);
    return block;
}

void movie_free(void* block) {
    if (block) MovieFree(block);
}

// Frees the streams, their buffers and the rings (what steps 3 and 4 made).
void free_sound() {
    // Each stream is stopped and freed before the buffer it plays from. Resetting ids, pointers
    // and counts makes a second call harmless.
    for (SND_STREAMID* s : {&StreamL, &StreamR}) {
        if (*s != SND_ID_ERROR) {
            sndStreamDeactivate(*s);
            sndStreamFree(*s);
            *s = SND_ID_ERROR;
        }
    }
    movie_free(pStreamBufL);
    movie_free(pStreamBufR);
    pStreamBufL = pStreamBufR = nullptr;
    for (s16*& ring : gMovieRings.s_buff) {
        movie_free(ring);
        ring = nullptr;
    }
    gMovieRings.write = gMovieRings.read[0] = gMovieRings.read[1] = 0;
}

void show_game_frame_buffer() {
    VISetNextFrameBuffer(FrameBuffer[0]);
    VISetBlack(FALSE);
    VIFlush();
}

u8 clamp255(s32 v) { return u8(v < 0 ? 0 : v > 255 ? 255 : v); }

// One block of a channel from its ring: what lies between its read position and the write
// position, silence past it.
void refill_block(s32 channel, s16* stream_buffer, SND_STREAMID stream, u32 p) {
    // A channel whose buffer or ring could not be allocated is skipped.
    if (!stream_buffer || !gMovieRings.s_buff[channel]) return;
    const u32 start = movie_block_start(p);
    s16* out = stream_buffer + start;
    u32& read = gMovieRings.read[channel];
    // With 100 unread samples only 100 are copied and the rest of the block is zeroed; with more
    // than a block unread, one block is taken and the remainder waits for the next call.
    const u32 have = std::min<u32>(gMovieRings.write - read, MOVIE_BLOCK_SAMPLES);
    const s16* ring = gMovieRings.s_buff[channel];
    for (u32 i = 0; i < have; ++i) out[i] = ring[(read + i) % MOVIE_RING_SAMPLES];
    std::fill(out + have, out + MOVIE_BLOCK_SAMPLES, s16(0));
    read += have;
    // The samples must leave the data cache first, because the transfer to ARAM reads main memory.
    DCStoreRange(out, MOVIE_BLOCK_SAMPLES * 2);
    sndStreamARAMUpdate(stream, start, MOVIE_BLOCK_SAMPLES, 0, 0);
}

// The disc-error handling draws on the calling thread: under the render pipe, which the display
// thread holds whenever it has the GL context, and with the context.
void file_library_tick() {
    while (!OSTryLockMutex(&gp_mutex)) OSYieldThread();
    GXTakeContext();
    tazkTick();
    GXGiveContext();
    OSUnlockMutex(&gp_mutex);
}

// The kit's play position: the end of the spans it offers.
u32 play_position(const s16* stream_buffer, void* buffer1, u32 length1, u32 length2) {
    // A second span means the offer wrapped to the start of the buffer, so its length is the end
    // position. Otherwise the end is the first span's offset plus its length: a span starting at
    // sample 100 with length 50 gives 150.
    if (length2) return length2;
    return u32(static_cast<const s16*>(buffer1) - stream_buffer) + length1;
}

} // namespace

bool movie_drive_problem(s32 status) {
    return status == 11 || status == DVD_STATE_NO_DISK || status == DVD_STATE_COVER_OPEN ||
           status == DVD_STATE_WRONG_DISK || status == DVD_STATE_FATAL_ERROR;
}

u32 movie_block_start(u32 p) {
    // Rounds to the nearest block boundary, halves going up: 1.4 blocks gives block 1, 1.5 gives
    // block 2. A result at the end of the stream buffer wraps to 0.
    u32 start = (p + MOVIE_BLOCK_SAMPLES / 2) / MOVIE_BLOCK_SAMPLES * MOVIE_BLOCK_SAMPLES;
    if (start >= MOVIE_STREAM_SAMPLES) start -= MOVIE_STREAM_SAMPLES;
    return start;
}

movie_run_counts movie_test_counts() { return counts; }
// While set, mpeg_fullscreen treats the player's close as failed, although the close itself still
// runs.
void movie_test_fail_close(bool fail) { close_fault = fail; }

// The picture is planar: full-size luma, then Cb, then Cr, each at half width and half height. The
// output is GX RGBA8, where a 4x4 tile takes 64 bytes: 32 of alpha and red pairs, then 32 of green
// and blue pairs.
void ConvertYUVToRGBA8_Fast(u8* texture, const u8* picture, u32 width, u32 height) {
    const u32 cw = width / 2;
    const u8* lum = picture;
    const u8* cb_plane = picture + width * height;
    const u8* cr_plane = cb_plane + cw * (height / 2);
    // A width of 640 makes 160 tiles, or 10240 bytes for each row of tiles.
    const u32 tile_row_bytes = (width + 3) / 4 * 64;
    // 8.8 fixed point of the BT.601 video-range factors, rounded.
    constexpr s32 kY = 298, kRCr = 409, kGCr = 208, kGCb = 100, kBCb = 517;
    // Two picture rows and two pixels (one chroma sample) per step.
    for (u32 y = 0; y + 1 < height; y += 2) {
        const u8* l0 = lum + y * width;
        const u8* l1 = l0 + width;
        const u8* cbr = cb_plane + (y / 2) * cw;
        const u8* crr = cr_plane + (y / 2) * cw;
        // Picture row 6 lies in tile row 1, at its third texel row, which is byte 16 within the
        // tile.
        u8* t0 = texture + (y / 4) * tile_row_bytes + (y % 4) * 8;
        u8* t1 = t0 + 8; // the next row of the same tiles
        for (u32 x = 0; x + 1 < width; x += 2) {
            const s32 cb = s32(cbr[x / 2]) - 128, cr = s32(crr[x / 2]) - 128;
            const s32 r = kRCr * cr, g = -kGCr * cr - kGCb * cb, b = kBCb * cb;
            // Column 6 is in tile 1 at its third texel, so at is 64 + 4 = 68.
            const u32 at = (x / 4) * 64 + (x % 4) * 2;
            const u8 lums[4] = {l0[x], l0[x + 1], l1[x], l1[x + 1]};
            u8* outs[4] = {t0 + at, t0 + at + 2, t1 + at, t1 + at + 2};
            for (int i = 0; i < 4; ++i) {
                // The 128 rounds the later shift by 8. With neutral chroma, luma 16 gives 0 and
                // luma 235 gives 65390 >> 8 = 255; values beyond that range are clamped.
                const s32 l = kY * (s32(lums[i]) - 16) + 128;
                u8* o = outs[i];
                o[0] = 255;
                o[1] = clamp255((l + r) >> 8);
                // Green and blue sit 32 bytes after the alpha and red of the same texel.
                o[32] = clamp255((l + g) >> 8);
                o[33] = clamp255((l + b) >> 8);
            }
        }
    }
    // The graphics processor reads main memory, so the new texels must be written back from the
    // cache.
    DCStoreRange(texture, tile_row_bytes * ((height + 3) / 4));
}

// Draws RGBtextureImage as one quad over the whole frame buffer and then calls the subtitle
// callback. The caller must hold the GX context. Only the projection and viewport are put back
// afterwards; the other state set here stays changed.
void RenderTextureFullScreen(GXTexObj* texture, u32 width, u32 height) {
    f32 saved[7];
    GXGetProjectionv(saved);
    f32 vp[6];
    GXGetViewportv(vp);

    // Orthographic over 0..width, 0..height, y down, the quad at depth 0.5.
    f32 ortho[4][4] = {};
    // With width 640, x = 0 maps to -1 and x = 640 to 1. The y factor is negative, so y = 0 maps
    // to 1, the top edge.
    ortho[0][0] = 2.0f / f32(width);
    ortho[0][3] = -1.0f;
    ortho[1][1] = -2.0f / f32(height);
    ortho[1][3] = 1.0f;
    ortho[2][2] = -1.0f;
    ortho[2][3] = -1.0f;
    ortho[3][3] = 1.0f;
    GXSetProjection(ortho, GX_ORTHOGRAPHIC);
    const f32 identity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    GXLoadPosMtxImm(identity, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
    // The viewport takes the render mode's size rather than the picture's, so a picture of another
    // size is stretched to fill it.
    const u16 fb_w = RenderMode ? RenderMode->fbWidth : u16(width);
    const u16 fb_h = RenderMode ? RenderMode->efbHeight : u16(height);
    GXSetViewport(0, 0, fb_w, fb_h, 0, 1);
    GXSetCullMode(GX_CULL_NONE);
    GXSetClipMode(GX_CLIP_DISABLE);
    GXSetScissor(0, 0, fb_w, fb_h);
    GXSetFog(GX_FOG_NONE, 0, 0, 0, 0, GXColor{0, 0, 0, 0});
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    GXSetDither(GX_TRUE);
    GXSetColorUpdate(GX_TRUE);
    GXSetAlphaUpdate(GX_TRUE);

    // Initialised again for every picture: the texels are new each time.
    GXInitTexObj(texture, RGBtextureImage, u16(width), u16(height), GX_TF_RGBA8, GX_CLAMP,
                 GX_CLAMP, GX_FALSE);
    GXInitTexObjLOD(texture, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(texture, GX_TEXMAP0);

    GXSetNumChans(1);
    GXSetNumTexGens(1);
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
    GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);

    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    const f32 w = f32(width), h = f32(height);
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    GXPosition3f32(0, 0, -0.5f);
    GXTexCoord2f32(0, 0);
    GXPosition3f32(w, 0, -0.5f);
    GXTexCoord2f32(1, 0);
    GXPosition3f32(w, h, -0.5f);
    GXTexCoord2f32(1, 1);
    GXPosition3f32(0, h, -0.5f);
    GXTexCoord2f32(0, 1);
    GXEnd();

    // The stage goes back to plain vertex colour before the subtitle callback. The movie's
    // projection is still loaded then, so the callback runs in picture coordinates and before the
    // frame is copied out.
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
    if (gSubtitle) gSubtitle(gTimer.load());
    GXSetProjectionv(saved);
    GXSetViewport(vp[0], vp[1], vp[2], vp[3], vp[4], vp[5]);
}

// Body of the display thread: when the player reports a picture due, converts it, draws it and
// puts it on show, then waits for the next retrace.
void* vDispThread_Entry(void*) {
    OSReport("vDispTread_Entry()\n");
    while (MOVIE_DISP_THREAD == 1) {
        OSYieldThread(); // where a suspension (a drive problem) or a cancel (a reset) stops it
        HVQM4BufV* picture = nullptr;
        if (PlayerHandle && HVQM4PlayerExViRetrace(PlayerHandle) &&
            (picture = HVQM4PlayerExBufvGetDisp(PlayerHandle))) {
            void* target = FrameBuffer[FrameBufferPage];
            const u32 w = HVQM4PlayerExGetWidth(PlayerHandle);
            const u32 h = HVQM4PlayerExGetHeight(PlayerHandle);
            ConvertYUVToRGBA8_Fast(RGBtextureImage, HVQM4PlayerExBufvGetBuff(PlayerHandle, picture),
                                   w, h);
            // The converted texels are in our own texture by now, so the player can have its
            // picture buffer back before the slower wait for the render pipe.
            HVQM4PlayerExBufvSetBusyFlag(PlayerHandle, picture, FALSE);
            // Under the render pipe, so that a reset never cancels this thread mid-draw; the
            // yield is where a reset that holds the pipe for good cancels it.
            while (!OSTryLockMutex(&gp_mutex)) OSYieldThread();
            GXTakeContext();
            RenderTextureFullScreen(&RGBtexture, w, h);
            FrameBufferDisp = target;
            FrameBufferPage ^= 1;
            GXCopyDisp(target, GX_TRUE);
            // Waits until the copy has finished, so that VI is not given a half-written frame
            // buffer below.
            GXDrawDone();
            GXGiveContext();
            OSUnlockMutex(&gp_mutex);
            VISetNextFrameBuffer(target);
            VIFlush();
            ++counts.pictures;
        }
        VIWaitForRetrace();
    }
    return nullptr;
}

// Prepares the texture and a black first frame, then starts the display thread. A wrong width or a
// failed allocation panics instead of returning.
void vdisp_init(u32 width, u32 height, u32 size) {
    OSReport("vdisp_init(%d,%d,%d)\n", s32(width), s32(height), s32(size));
    if (width != 640) OSPanic(__FILE__, __LINE__, "fbWidth error !\n");
    RGBtextureImage = static_cast<u8*>(_MovieBigMalloc(width * height * 4, 0, "Texture Buffer Movie"));
    if (!RGBtextureImage) OSPanic(__FILE__, __LINE__, "Alloc texture Buffer 0 Error !!\n");
    std::memset(RGBtextureImage, 0, width * height * 4);
    GXInitTexObj(&RGBtexture, RGBtextureImage, u16(width), u16(height), GX_TF_RGBA8, GX_CLAMP,
                 GX_CLAMP, GX_FALSE);
    // Page 0 is put on show below, so the first picture goes to page 1.
    FrameBufferPage = 1;
    if (FrameBuffer[0]) {
        u32* words = static_cast<u32*>(FrameBuffer[0]);
        // Each word holds two black pixels in the frame buffer's YUV format: luma 0 and both
        // chroma values at their neutral 0x80.
        std::fill(words, words + size / 4, 0x00800080u);
        // VI reads main memory, so the black fill must leave the cache before the buffer is shown.
        DCFlushRange(FrameBuffer[0], size);
    }
    FrameBufferDisp = FrameBuffer[0];
    show_game_frame_buffer();
    MOVIE_DISP_THREAD = 1;
    vDispThreadStack = static_cast<u8*>(_MovieBigMalloc(MOVIE_DISP_STACK, 0, "vDispThread stack"));
    if (!vDispThreadStack ||
        !OSCreateThread(&vDispThread, vDispThread_Entry, nullptr, vDispThreadStack + MOVIE_DISP_STACK,
                        MOVIE_DISP_STACK, 8, OS_THREAD_ATTR_DETACH))
        OSPanic(__FILE__, __LINE__, "Create Disp Thread Error !!\n");
    gDispThread = &vDispThread;
    OSResumeThread(&vDispThread);
}

// Moves decoded sound from the player into both rings. It stops once either channel has
// MOVIE_RING_AHEAD samples unread, or when the player has no buffer to give or is not in its
// normal state.
void get_sound_data() {
    movie_sound_rings& r = gMovieRings;
    if (!PlayerHandle || !r.s_buff[0] || !r.s_buff[1]) return;
    while (r.write - r.read[0] < MOVIE_RING_AHEAD && r.write - r.read[1] < MOVIE_RING_AHEAD) {
        // Interrupts stay off from taking a sound buffer to freeing it, so every way out of this
        // stretch must restore them.
        const BOOL level = OSDisableInterrupts();
        HVQM4BufA* sound = HVQM4PlayerExBufaGetSend(PlayerHandle);
        if (!sound || !HVQM4PlayerExControlCheckNormal(PlayerHandle)) {
            OSRestoreInterrupts(level);
            break;
        }
        const u8* bytes = HVQM4PlayerExBufaGetBuff(PlayerHandle, sound);
        // Never more than the ring holds beyond the slower channel's unread samples.
        const u32 room = MOVIE_RING_SAMPLES - std::max(r.write - r.read[0], r.write - r.read[1]);
        // A pair is two 16-bit samples, 4 bytes: a 4096-byte buffer holds 1024 pairs.
        const u32 pairs = std::min(HVQM4PlayerExBufaGetSize(PlayerHandle, sound) / 4, room);
        for (u32 i = 0; i < pairs; ++i) {
            s16 pair[2];
            std::memcpy(pair, bytes + i * 4, 4);
            const u32 at = r.write % MOVIE_RING_SAMPLES;
            r.s_buff[1][at] = pair[0]; // the first sample of a pair goes to the right ring
            r.s_buff[0][at] = pair[1];
            // Advances once per pair, since both rings receive a sample at the same index.
            ++r.write;
        }
        HVQM4PlayerExBufaSetFree(PlayerHandle, sound);
        OSRestoreInterrupts(level);
    }
}

// The left callback also tops up both rings; the right one only drains its own. Both report the
// whole offer as consumed, even when part of the block was silence.
u32 MusyXCallbackL(void* buffer1, u32 length1, void*, u32 length2, void*) {
    get_sound_data();
    refill_block(0, pStreamBufL, StreamL, play_position(pStreamBufL, buffer1, length1, length2));
    return length1 + length2;
}

u32 MusyXCallbackR(void* buffer1, u32 length1, void*, u32 length2, void*) {
    refill_block(1, pStreamBufR, StreamR, play_position(pStreamBufR, buffer1, length1, length2));
    return length1 + length2;
}

void dvd_status_callback(s32 status) {
    // Covers the time outside the main loop, such as while the player is being created, when
    // nobody else polls the drive.
    if (!sInMainLoop && movie_drive_problem(status)) file_library_tick();
}

// Returns 1 after a normal or skipped movie, and 0 when the player could not be created or its
// close reported an error. It blocks until the tear-down is complete.
s32 mpeg_fullscreen(const char* path, const movie_disp_desc* desc, movie_skip_test skip,
                    movie_frame_callback frame) {
    counts = {};
    RenderMode = desc->rmode;
    FrameBuffer[0] = desc->xfb1;
    FrameBuffer[1] = desc->xfb2;
    ClearFlag[0] = ClearFlag[1] = 1;
    gSubtitle = frame;
    sInMainLoop = 0;
    const u32 fb_width = RenderMode ? RenderMode->fbWidth : 640;
    const u32 fb_height = RenderMode ? RenderMode->xfbHeight : 480;
    // The width is rounded up to 16 pixels at 2 bytes each: 640 by 480 gives 614400 bytes.
    FrameBufferSize = ((fb_width + 15) / 16 * 16) * fb_height * 2;
    TextOffset = fb_width * (fb_height / 2 - 24) * 2 + 400;

    VIFlush();
    VIWaitForRetrace();
    // Sharing must be on before the display thread starts, since that thread and this one take the
    // context in turn.
    GXShareContext(TRUE);
    vdisp_init(fb_width, fb_height, FrameBufferSize);

    // The rings are ready before the streams are allocated, because the stream callbacks use them.
    gMovieRings = {};
    gMovieRings.s_buff[0] = static_cast<s16*>(movie_alloc_aligned(kRingBytes, "s_buff movie"));
    gMovieRings.s_buff[1] = static_cast<s16*>(movie_alloc_aligned(kRingBytes, "s_buff movie"));
    pStreamBufL = static_cast<s16*>(movie_alloc_aligned(kStreamBytes, "pStreamBufL movie"));
    pStreamBufR = static_cast<s16*>(movie_alloc_aligned(kStreamBytes, "pStreamBufR movie"));
    if (pStreamBufL)
        StreamL = sndStreamAllocEx(255, pStreamBufL, MOVIE_STREAM_SAMPLES, 48000, 0, 0, 0, 0, 0, 0,
                                   SND_STREAM_CALLER_UPDATES, MusyXCallbackL, nullptr, nullptr);
    if (pStreamBufR)
        StreamR = sndStreamAllocEx(255, pStreamBufR, MOVIE_STREAM_SAMPLES, 48000, 0, 127, 0, 0, 0,
                                   0, SND_STREAM_CALLER_UPDATES, MusyXCallbackR,
                                   reinterpret_cast<void*>(1), nullptr);
    for (int i = 0; i < 8; ++i) VIWaitForRetrace();
    // The streams were allocated at volume 0 and are raised to 127 only after the eight retraces.
    // Pan 0 is left and 127 is right.
    if (StreamL != SND_ID_ERROR) sndStreamMixParameterEx(StreamL, 127, 0, 0, 0, 0);
    if (StreamR != SND_ID_ERROR) sndStreamMixParameterEx(StreamR, 127, 127, 0, 0, 0);

    s32 result = 1;
    PlayerHandle = HVQM4PlayerExCreate(path, 15, 24, 8192, -1, dvd_status_callback, 0, &err);
    if (!PlayerHandle) {
        ReportErrcode(err);
        result = 0;
    } else {
        gPlayerThread = HVQM4PlayerExGetThread(PlayerHandle);
        HVQM4PlayerExStart(PlayerHandle);
        // From here the loop polls the drive, so the status callback stops doing so.
        sInMainLoop = 1;
        bool suspended = false;
        for (;;) {
            const s32 status = DVDGetDriveStatus();
            if (movie_drive_problem(status)) {
                OSReport("Movie player error - dvd_status_code - %d\n", status);
                ++counts.drive_reports;
                // Suspensions are counted by the OS, so the flag keeps it to one suspend and one
                // resume however many retraces the problem lasts.
                if (!suspended) {
                    OSSuspendThread(&vDispThread);
                    suspended = true;
                }
                file_library_tick();
                VIWaitForRetrace(); // one report a retrace, never a spin
                // Skips the end and skip tests below, so the movie neither ends nor can be skipped
                // while the drive has a problem.
                continue;
            }
            if (suspended) {
                OSResumeThread(&vDispThread);
                suspended = false;
            }
            // Both breaks come after the resume above, so the display thread is never left
            // suspended here and can see its run flag cleared in the tear-down.
            if (!HVQM4PlayerExCheckExecute(PlayerHandle)) break;
            VIWaitForRetrace();
            // Only asks the player to stop; the loop ends on a later pass, once the player is no
            // longer executing.
            if (skip && skip()) HVQM4PlayerExControlExit(PlayerHandle);
            // A reset has cancelled the movie's threads: nothing will play out any more.
            if (!gPlayerThread) break;
        }
        sInMainLoop = 0;
        show_game_frame_buffer();
    }

    // Tear-down.
    MOVIE_DISP_THREAD = 0;
    while (!OSIsThreadTerminated(&vDispThread)) OSYieldThread();
    // The display thread has terminated by now, so its stack, the texture and the player are no
    // longer in use by it.
    gPlayerThread = nullptr;
    gDispThread = nullptr;
    // The streams go quiet before the player is closed, so that no callback asks a closed
    // player for sound.
    for (SND_STREAMID s : {StreamL, StreamR})
        if (s != SND_ID_ERROR) sndStreamDeactivate(s);
    if (PlayerHandle) {
        // Repeated here because the loop can also end without a skip, for instance when a reset
        // clears gPlayerThread.
        HVQM4PlayerExControlExit(PlayerHandle);
        s32 code = HVQM4PlayerExClose(PlayerHandle);
        if (close_fault) code = HVQM4_ERR_PARAM;
        PlayerHandle = nullptr;
        if (code != HVQM4_ERR_NONE) {
            ReportErrcode(code);
            result = 0;
        }
    }
    movie_free(vDispThreadStack);
    vDispThreadStack = nullptr;
    movie_free(RGBtextureImage);
    RGBtextureImage = nullptr;
    // Comes after the player has closed; the streams were already stopped above, so no callback is
    // still using the rings.
    free_sound();
    GXShareContext(FALSE);
    show_game_frame_buffer();
    gSubtitle = nullptr;
    return result;
}
