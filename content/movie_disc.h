#pragma once
// The disc's movies: the 23 rows of the game's movie table, each written as
// "/moviesgc/<name>.h4m", a WebM file of VP9 pictures and (when the row's audio flag is 1) an
// Opus sound track, which the movie kit plays and any ordinary player opens.
//
// Every movie is 640 x 448 at 30 pictures a second, 6 to 20 s long, made in code from its
// name (the seed of its colours, shapes and motion):
// - a scrolling two-colour gradient, its colours and direction the movie's own;
// - six shapes (discs, rings, turning squares and triangles) gliding on Lissajous paths with
//   soft edges, in colours set against the gradient's;
// - the title card: for the first 2 s the movie's name large in the middle in the game's own
//   serif font (rendered from DejaVu, content/font_sheets.h) over a darkened picture, fading in
//   and out; then the name small at the top left;
// - a time code "MM:SS:FF" at the bottom right;
// - the picture's number as a block pattern at the bottom left: 16 blocks of 16 x 16 pixels in
//   one row from (16, 416), most significant bit first, luma 235 for 1 and 16 for 0 with
//   neutral chroma; coarse enough to survive compression (movie_picture_number reads it).
// The sound track (48 kHz stereo) is a short score from the disc's music composer
// (content/sound_synth.h, a "tune" of the movie's own seed) cut to the movie's length with a
// fade, with a click (a 2 ms burst of 3 kHz) at the start of every whole second for sync tests.
//
// Writing is cached: each movie's key (its description, the writer's settings and version,
// the codec libraries' versions, and a hash of its sound and of three of its pictures) is kept
// beside the cache; a movie whose key is unchanged and whose file is there is not encoded again.
#include <string>
#include <vector>

#include "content/movie_encoder.h"
#include "platform/os/OSTypes.h"

namespace content {

inline constexpr u32 kMovieWidth = 640;
inline constexpr u32 kMovieHeight = 448;
inline constexpr u32 kMovieFps = 30;

struct movie_desc {
    const char* name; // the file name without directory and extension
    u32 audio;        // the table's audio flag: 1 for a sound track
    u32 seconds;
};

// The 23 movies in the order of the game's movie table.
const std::vector<movie_desc>& disc_movies();
const movie_desc* find_disc_movie(const std::string& name);

// The writer's settings for the disc's movies.
movie_settings disc_movie_settings();

// The source of a movie: its pictures (on demand) and its sound. The size and picture count may
// be given smaller for tests (0: the disc's).
movie_source movie_source_for(const movie_desc& desc, u32 width = 0, u32 height = 0,
                              u32 pictures = 0);
// The sound track alone (empty without one), frames x {left, right}.
std::vector<s16> movie_sound(const movie_desc& desc, u32 frames);

// Reads the block pattern from a picture's luma plane; -1 when it is not there.
s32 movie_picture_number(const u8* luma, u32 width, u32 height);

struct movie_disc_stats {
    u32 movies = 0, encoded = 0;
    u64 bytes = 0;
};

// Writes the movies into out_dir ("moviesgc" of the disc), keeping the keys in cache_dir.
bool write_movie_disc(const std::string& out_dir, const std::string& cache_dir, unsigned threads,
                      std::string* error, movie_disc_stats* stats);

} // namespace content
