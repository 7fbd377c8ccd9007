#pragma once
// The full-screen movie player: one movie of the disc through the codec kit's extended player.
// A display thread converts each due picture into a texture and draws it over the screen; the
// movie's sound goes through two rings into two sound-kit streams, fed from the audio
// interrupt; the calling (main) thread watches the drive and the skip test until the end.
//
// The GL context belongs to the main thread. For the movie it is shared (GXShareContext): the
// display thread takes it around each picture under the render pipe, and the main thread takes
// it to present at the retrace.
#include "platform/gx/GXStruct.h"
#include "platform/os/OSThread.h"
#include "platform/os/OSTypes.h"
#include "platform/soundkit/SndStream.h"

struct HVQM4PlayerEx;

// The display the movie is shown on: the kit's two external frame buffers and its render mode.
struct movie_disp_desc {
    void* xfb1;
    void* xfb2;
    GXRenderModeObj* rmode;
};

using movie_skip_test = s32 (*)();
using movie_frame_callback = void (*)(u32 ms);

inline constexpr u32 MOVIE_RING_SAMPLES = 8192;      // per channel, 16-bit
inline constexpr u32 MOVIE_RING_AHEAD = 4096;        // the fill stops this far ahead
inline constexpr u32 MOVIE_STREAM_SAMPLES = 7680;    // 160 ms at 48 kHz
inline constexpr u32 MOVIE_BLOCK_SAMPLES = 960;      // one refill, 20 ms
inline constexpr u32 MOVIE_DISP_STACK = 8192;

// 1 when the movie was played (or skipped), 0 when the player could not be created or closed.
s32 mpeg_fullscreen(const char* path, const movie_disp_desc* desc, movie_skip_test skip,
                    movie_frame_callback frame);

void vdisp_init(u32 width, u32 height, u32 size);
void* vDispThread_Entry(void* param);
// Planar YUV 4:2:0 (BT.601 video range) to the graphics processor's tiled RGBA8 layout.
void ConvertYUVToRGBA8_Fast(u8* texture, const u8* picture, u32 width, u32 height);
void RenderTextureFullScreen(GXTexObj* texture, u32 width, u32 height);
void get_sound_data();
u32 MusyXCallbackL(void* buffer1, u32 length1, void* buffer2, u32 length2, void* user);
u32 MusyXCallbackR(void* buffer1, u32 length1, void* buffer2, u32 length2, void* user);
void dvd_status_callback(s32 status);

// The stream block the callbacks refill for the play position p.
u32 movie_block_start(u32 p);
// A drive status that stands for a problem (11, 4, 5, 6, -1).
bool movie_drive_problem(s32 status);

// Player state.
extern HVQM4PlayerEx* PlayerHandle;
extern s32 err;
extern movie_frame_callback gSubtitle;
extern s32 MOVIE_DISP_THREAD;
extern s32 sInMainLoop;

// The sound rings: 16-bit samples, the write position common, a read position per channel
// (sample counts, taken modulo the ring).
struct movie_sound_rings {
    s16* s_buff[2]; // 0 left, 1 right
    u32 write;
    u32 read[2];
};
extern movie_sound_rings gMovieRings;
// The picture's texels (tiled RGBA8), converted again for every picture shown.
extern u8* RGBtextureImage;
extern s16* pStreamBufL;
extern s16* pStreamBufR;
extern SND_STREAMID StreamL;
extern SND_STREAMID StreamR;

// Tests: the display-problem reports of the last run, and the pictures the display drew.
struct movie_run_counts {
    u32 drive_reports;
    u32 pictures;
};
movie_run_counts movie_test_counts();
// The next closes report a failure (after closing the player).
void movie_test_fail_close(bool fail);
