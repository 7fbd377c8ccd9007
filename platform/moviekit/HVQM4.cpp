/*
 * Creates, starts, polls and closes a movie player, and lends its decoded pictures and sound to
 * the caller. Create prepares the decoders, buffers and a thread; Start sets the clock and lets
 * the thread run. Pictures and sound buffers are then taken from queues under the player's mutex
 * and must be given back for reuse, which wakes waiters on the condition variable. Close stops and
 * joins the thread before freeing anything.
 */
#include "platform/moviekit/HVQM4.h"

#include <algorithm>

#include "platform/moviekit/MoviePlayer.h"
#include "platform/os/OSReport.h"
#include "platform/vi/VI.h"

// Time in milliseconds of the picture last handed out by HVQM4PlayerExBufvGetDisp.
std::atomic<u32> gTimer{0};

namespace {

// Frees the player, so the caller must return without touching it again. The file is closed only
// when its entry number is not negative.
void refuse(HVQM4PlayerEx* p, s32 code, const std::string& why, s32* err) {
    OSReport("movie %s: refused: %s\n", p->path.c_str(), why.c_str());
    if (p->file.entrynum >= 0) DVDClose(&p->file);
    delete p;
    if (err) *err = code;
}

} // namespace

HVQM4PlayerEx* HVQM4PlayerExCreate(const char* path, s32 soundBuffers, s32 priority, u32 stackSize,
                                   s32 audioTrack, HVQM4DvdStatusCallback dvdStatus, u32 flags,
                                   s32* err) {
    if (err) *err = HVQM4_ERR_NONE;
    if (!path || soundBuffers < 2 || priority < OS_PRIORITY_MIN || priority > OS_PRIORITY_MAX ||
        audioTrack != -1 || flags != 0) {
        if (err) *err = HVQM4_ERR_PARAM;
        return nullptr;
    }
    auto* p = new HVQM4PlayerEx;
    p->path = path;
    // Marks the file as not open, so that refuse does not close it if DVDOpen fails.
    p->file.entrynum = -1;
    if (!DVDOpen(path, &p->file)) {
        refuse(p, HVQM4_ERR_OPEN, "no such file", err);
        return nullptr;
    }
    p->reader = std::make_unique<moviekit::DvdReader>(&p->file, dvdStatus, &p->stop);
    std::string why;
    if (s32 code = moviekit::read_movie_header(*p->reader, &p->header, &why)) {
        refuse(p, code, why, err);
        return nullptr;
    }
    // The play pass reads the file again from its start.
    p->reader = std::make_unique<moviekit::DvdReader>(&p->file, dvdStatus, &p->stop);
    const moviekit::MovieHeader& h = p->header;
    if (!p->pictures.open(h.width, h.height) || (h.audio_track && !p->sound.open(h.channels))) {
        refuse(p, HVQM4_ERR_CODEC, "a decoder would not start", err);
        return nullptr;
    }
    // Half the header's timecode scale: 1,000,000 gives 500,000 ns.
    p->tolerance_ns = s64(h.timecode_scale / 2);
    // The duration in samples at 48000 per second: 2.5 s gives 120000. A negative duration sets no
    // limit here.
    if (h.duration_ns >= 0) p->sound_limit = u64(h.duration_ns) * 48000 / 1'000'000'000;
    // One and a half bytes per pixel: 640 x 480 needs 460800.
    for (HVQM4BufV& b : p->bufv)
        b.data = std::make_unique<u8[]>(std::size_t(h.width) * h.height * 3 / 2);
    p->bufa.resize(std::min<u32>(u32(soundBuffers), moviekit::kMaxSoundBuffers));
    for (HVQM4BufA& b : p->bufa)
        b.data = std::make_unique<u8[]>(moviekit::kSoundBufferBytes);
    // The thread comes last because it works on the player built above. It is created suspended
    // and runs only once Start or Close resumes it.
    if (!OSCreateThread(&p->thread, moviekit::player_thread, p, nullptr, stackSize, priority, 0)) {
        refuse(p, HVQM4_ERR_THREAD, "the player thread could not be made", err);
        return nullptr;
    }
    p->thread_made = true;
    return p;
}

void HVQM4PlayerExStart(HVQM4PlayerEx* p) {
    if (!p || p->started) return;
    {
        std::lock_guard lk(p->m);
        // The clock's starting point is set before the thread is resumed, so the thread finds it
        // ready.
        p->started = true;
        p->start_retrace = VIGetRetraceCount();
        p->field_rate = VIGetTvFormat() == VI_PAL ? 50 : 60;
    }
    moviekit::set_gated_player(p);
    // Tells Close that the thread needs no further resume.
    p->resumed = true;
    OSResumeThread(&p->thread);
}

// TRUE also before the start. After a stop it stays TRUE until the thread has finished; otherwise
// the queue must be empty too, and the clock must have reached the end unless the movie is
// damaged.
BOOL HVQM4PlayerExCheckExecute(HVQM4PlayerEx* p) {
    if (!p) return FALSE;
    std::lock_guard lk(p->m);
    if (!p->started) return TRUE;
    if (p->stop.load()) return p->finished ? FALSE : TRUE;
    if (!p->finished || !p->decoded.empty()) return TRUE;
    return p->damaged || p->now_ns() >= p->end_ns() ? FALSE : TRUE;
}

void HVQM4PlayerExControlExit(HVQM4PlayerEx* p) {
    if (!p) return;
    std::lock_guard lk(p->m);
    // Set under the mutex, so a waiter cannot check the flag and then miss the wake-up.
    p->stop.store(true);
    p->cv.notify_all();
}

BOOL HVQM4PlayerExControlCheckNormal(HVQM4PlayerEx* p) {
    if (!p) return FALSE;
    std::lock_guard lk(p->m);
    return p->started && !p->stop.load() && !p->damaged ? TRUE : FALSE;
}

OSThread* HVQM4PlayerExGetThread(HVQM4PlayerEx* p) {
    return p && p->thread_made ? &p->thread : nullptr;
}

// The order matters: the thread uses the player and its file, so both are released only after the
// join. The pointer is invalid afterwards, as are buffers obtained from it.
s32 HVQM4PlayerExClose(HVQM4PlayerEx* p) {
    if (!p) return HVQM4_ERR_PARAM;
    HVQM4PlayerExControlExit(p);
    moviekit::forget_gated_player(p);
    if (p->thread_made) {
        // A thread that was never started would stay suspended and the join would not return. It
        // is resumed with the stop flag already set.
        if (!p->resumed) OSResumeThread(&p->thread);
        OSJoinThread(&p->thread, nullptr);
    }
    if (p->file.entrynum >= 0) DVDClose(&p->file);
    delete p;
    return HVQM4_ERR_NONE;
}

// Only peeks at the front picture; nothing is dropped or taken from the queue.
BOOL HVQM4PlayerExViRetrace(HVQM4PlayerEx* p) {
    if (!p) return FALSE;
    std::lock_guard lk(p->m);
    if (!p->started || p->stop.load() || p->decoded.empty()) return FALSE;
    return p->is_due(p->decoded.front(), p->now_ns()) ? TRUE : FALSE;
}

HVQM4BufV* HVQM4PlayerExBufvGetDisp(HVQM4PlayerEx* p) {
    if (!p) return nullptr;
    std::lock_guard lk(p->m);
    if (!p->started || p->decoded.empty()) return nullptr;
    const s64 t = p->now_ns();
    // Late pictures go first, so the front is the one to show now. The queue must still hold a
    // picture afterwards, because front() is read without another check.
    moviekit::drop_superseded(p, t);
    HVQM4BufV* pic = p->decoded.front();
    if (!p->is_due(pic, t)) return nullptr;
    p->decoded.pop_front();
    // The picture belongs to the caller until HVQM4PlayerExBufvSetBusyFlag is called with FALSE.
    pic->state = HVQM4BufV::kBusy;
    gTimer.store(u32(pic->time_ns / 1'000'000));
    p->cv.notify_all();
    return pic;
}

u8* HVQM4PlayerExBufvGetBuff(HVQM4PlayerEx*, HVQM4BufV* pic) {
    return pic ? pic->data.get() : nullptr;
}

void HVQM4PlayerExBufvSetBusyFlag(HVQM4PlayerEx* p, HVQM4BufV* pic, BOOL busy) {
    if (!p || !pic || busy) return;
    std::lock_guard lk(p->m);
    // Only a picture on loan is freed, so a second release does nothing.
    if (pic->state != HVQM4BufV::kBusy) return;
    pic->state = HVQM4BufV::kFree;
    p->cv.notify_all();
}

// Hands out sound in queue order with no check against the clock. The buffer stays marked out
// until HVQM4PlayerExBufaSetFree.
HVQM4BufA* HVQM4PlayerExBufaGetSend(HVQM4PlayerEx* p) {
    if (!p) return nullptr;
    std::lock_guard lk(p->m);
    if (!p->started || p->sound_ready.empty()) return nullptr;
    HVQM4BufA* a = p->sound_ready.front();
    p->sound_ready.pop_front();
    a->out = true;
    return a;
}

u32 HVQM4PlayerExBufaGetSize(HVQM4PlayerEx*, HVQM4BufA* a) {
    return a ? a->bytes : 0;
}
u8* HVQM4PlayerExBufaGetBuff(HVQM4PlayerEx*, HVQM4BufA* a) {
    return a ? a->data.get() : nullptr;
}

void HVQM4PlayerExBufaSetFree(HVQM4PlayerEx* p, HVQM4BufA* a) {
    if (!p || !a) return;
    std::lock_guard lk(p->m);
    // A buffer that is not on loan is left alone, so a repeated call cannot clear the size of one
    // already refilled.
    if (!a->out) return;
    a->out = false;
    a->bytes = 0;
    p->cv.notify_all();
}

u32 HVQM4PlayerExGetWidth(HVQM4PlayerEx* p) {
    return p ? p->header.width : 0;
}
u32 HVQM4PlayerExGetHeight(HVQM4PlayerEx* p) {
    return p ? p->header.height : 0;
}

// The texts are indexed by error code, so their order must follow the codes' values.
const char* HVQM4ErrorText(s32 err) {
    static const char* const texts[HVQM4_ERR_COUNT] = {
        "no error",
        "bad argument",
        "the disc holds no such movie",
        "the movie could not be read from the disc",
        "the movie's header or index is damaged",
        "the movie has no VP9 picture track, or its sound is not Opus",
        "the movie's picture size is not played",
        "a decoder would not start",
        "the player thread could not be made",
    };
    return err >= 0 && err < HVQM4_ERR_COUNT ? texts[err] : "unknown error";
}

void ReportErrcode(s32 err) {
    OSReport("HVQM4 error %d: %s\n", err, HVQM4ErrorText(err));
}
