/*
 * Plays a movie full screen and returns when it is over. play_movie raises the playing flag, frees
 * sound and section resources, collects the frame buffers and render mode, and passes them through
 * a temporary player object. The player is given quit_movie_test as its skip test. Afterwards the
 * movie state is ended and the flag cleared, whatever the player's result was.
 */
#include "sound/movieplayer.h"

#include "assets/section.h"
#include "kernel/gcutils.h"
#include "kernel/switch.h"
#include "platform/kit3d/RwEngine.h"
#include "platform/kit3d/RwGameCubeVideo.h"
#include "platform/gx/GXFrameBuffer.h"
#include "platform/os/OSReport.h"
#include "platform/vi/VI.h"
#include "sound/jqMoviePlayerGC.h"
#include "sound/sound.h"
#include "sound/vorqMusyX.h"

const movie_tbl_entry zrvx_movie_tbl[NUM_MOVIES] = {
    {"vezhrak", 1},  {"vorlo", 1},    {"intro", 1},    {"history", 1},  {"cooking", 1},
    {"vorloe3", 1},  {"tuskem", 1},   {"birdbat", 0},  {"blade1", 0},   {"greencav", 0},
    {"icepalac", 0}, {"promofmv", 0}, {"zogmar1", 0},  {"vezhrclo", 0}, {"templeru", 0},
    {"tental", 0},   {"time", 1},     {"unseen", 1},   {"canvaste", 0}, {"dragonfl", 0},
    {"vezhrhel", 1}, {"vyrntest", 0}, {"logo", 1},
};

s32 f_movie_playing = 0;
OSThread* gDispThread = nullptr;
OSThread* gPlayerThread = nullptr;

namespace {
qx_path movie_path_buffer;

bool in_table(s32 n) { return n >= 0 && n < NUM_MOVIES; }
} // namespace

// The mode already set in the 3D kit wins; only without one does the TV format decide, and an
// unlisted format gets the NTSC mode.
GXRenderModeObj* movie_render_mode() {
    if (GXRenderModeObj* rm = RwGameCubeGetCurrentRenderMode()) return rm;
    switch (VIGetTvFormat()) {
    case VI_PAL:
    case VI_DEBUG_PAL: return &Custom574IntDf;
    case VI_MPAL: return &GXMpal480IntDf;
    case VI_EURGB60: return &GXEurgb60Hz480IntDf;
    default: return &GXNtsc480IntDf;
    }
}

const char* get_movie_name(s32 n) {
    // Refused before the shared buffer is touched, so a bad number leaves the previously returned
    // path intact.
    if (!in_table(n)) return nullptr;
    movie_path_buffer = movie_path_create(zrvx_movie_tbl[n].name);
    return movie_path_buffer.c_str();
}

u32 get_movie_audio_flag(s32 n) { return in_table(n) ? zrvx_movie_tbl[n].audio_flag : 0; }

s32 is_movie_playing() { return f_movie_playing; }

s32 quit_movie_test() {
    scan_switches();
    s32 quit = 0;
    // Both controllers are checked, so either player can end the movie.
    for (s32 player = 0; player < 2; ++player)
        if (check_switch_edge(player, SW_START) || check_switch_edge(player, SW_RDN)) quit = 1;
    // The reset thread has stopped the movie threads; the main thread's part leaves from here
    // (and, while a test records resets, the movie ends).
    if (check_gc_reset()) {
        handle_reset_switch();
        quit = 1;
    }
    return quit;
}

s32 movieplayer_fullscreen(const char* path, const movie_disp_desc* desc, const void* file_funcs,
                           movie_skip_test skip, movie_frame_callback frame, u32) {
    // The audio flag changes nothing: a movie's sound plays whenever its file has sound.
    jqMoviePlayerGC* player = new jqMoviePlayerGC(path, *desc, file_funcs);
    if (!player) return 0;
    const s32 result = player->Play(skip, frame);
    // The class's own operator delete returns the block to the movie heap it came from.
    delete player;
    return result;
}

void play_movie(const char* path, u32 audio_flag, movie_frame_callback frame) {
    if (!path) {
        OSReport("play_movie: no such movie\n");
        return;
    }
    f_movie_playing = 1;
    gc_movie_start();
    setup_sound_banks(0);
    // msi may be null here, and then there are no sounds to stop.
    if (msi) vorqStopAll(msi);
    unload_all_but_gameart();
    movie_disp_desc desc = {};
    // Both buffers and the mode go into a local description; the player object copies it, so it
    // need only last for this call.
    RwGameCubeGetXFBs(&desc.xfb1, &desc.xfb2);
    desc.rmode = movie_render_mode();
    movieplayer_fullscreen(path, &desc, nullptr, quit_movie_test, frame, audio_flag);
    gc_movie_end();
    f_movie_playing = 0;
}
