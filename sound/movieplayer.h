#pragma once
// The movie table and movie playback: a movie is named by its number in the table; play_movie
// clears the way (banks, sounds, sections), plays it full screen and returns when it is over.
#include "platform/os/OSThread.h"
#include "platform/os/OSTypes.h"
#include "sound/hvqm4play.h"

inline constexpr s32 NUM_MOVIES = 23;

struct movie_tbl_entry {
    const char* name; // file name without folder and extension
    u32 audio_flag;
};
extern const movie_tbl_entry zrvx_movie_tbl[NUM_MOVIES];

// 1 while play_movie runs, else 0.
extern s32 f_movie_playing;

// "/moviesgc/" + name + ".h4m" in the shared path buffer (valid until the next call); 0 for a
// number outside the table.
const char* get_movie_name(s32 n);
// The row's audio flag; 0 outside the table.
u32 get_movie_audio_flag(s32 n);
// Plays the movie and returns when it has ended or was skipped. A null path is refused.
void play_movie(const char* path, u32 audio_flag, movie_frame_callback frame);
s32 is_movie_playing();
// 1 when Start or the accept button was newly pressed on player 1's or player 2's controller.
s32 quit_movie_test();
// The full-screen player's result (1 played or skipped, 0 refused).
s32 movieplayer_fullscreen(const char* path, const movie_disp_desc* desc, const void* file_funcs,
                           movie_skip_test skip, movie_frame_callback frame, u32 audio_flag);

// The 3D kit's render mode, or (when it has none set) the standard mode of the TV format.
GXRenderModeObj* movie_render_mode();

// The movie display thread and the codec kit's player thread while a movie plays, else 0.
extern OSThread* gDispThread;
extern OSThread* gPlayerThread;
