#pragma once
// The player object: lives on the movie heap.
#include <cstddef>

#include "sound/hvqm4play.h"

struct jqMovieBase {
    static void* operator new(std::size_t size);
    static void operator delete(void* block);
};

struct jqMoviePlayerGC : jqMovieBase {
    const char* path;
    const void* file_funcs; // none: the codec kit reads the disc itself
    movie_disp_desc disp;

    jqMoviePlayerGC(const char* movie, const movie_disp_desc& desc, const void* funcs);
    s32 Play(movie_skip_test skip, movie_frame_callback frame);
};
