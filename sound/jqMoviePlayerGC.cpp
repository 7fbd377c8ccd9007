/*
 * Allocates the player object from the movie heap, stores the path pointer without copying the
 * text, so that text must outlive the object, and hands playback to mpeg_fullscreen.
 */
#include "sound/jqMoviePlayerGC.h"

#include "kernel/qx_mem.h"
#include "platform/moviekit/HVQM4.h"

void* jqMovieBase::operator new(std::size_t size) {
    return _MovieBigMalloc(u32(size), 0, "movie player instance");
}

void jqMovieBase::operator delete(void* block) {
    if (block) MovieFree(block);
}

jqMoviePlayerGC::jqMoviePlayerGC(const char* movie, const movie_disp_desc& desc, const void* funcs)
    : path(movie), file_funcs(funcs), disp(desc) {
    gTimer = 0;
}

s32 jqMoviePlayerGC::Play(movie_skip_test skip, movie_frame_callback frame) {
    return mpeg_fullscreen(path, &disp, skip, frame);
}
