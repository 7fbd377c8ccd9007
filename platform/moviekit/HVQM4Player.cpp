// The extended player: the record, its decoding thread and the hand-out by retrace.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dvd/DVD.h"
#include "platform/dvd/DVDFs.h"
#include "platform/dvd/DvdDrive.h"
#include "platform/moviekit/HVQM4.h"
#include "platform/moviekit/MovieDecode.h"
#include "platform/moviekit/MovieFile.h"
#include "platform/os/OSReport.h"
#include "platform/os/OSThread.h"
#include "platform/vi/VI.h"
#include "platform/vi/ViRetrace.h"

// Plays a movie from two sides that meet in one record. A player thread parses the file and,
// through Sink, decodes pictures and sound into a fixed set of buffers; the caller takes the due
// picture and the next sound buffer and gives them back for reuse. The mutex m guards the queues
// between them and cv wakes whichever side waits. Time is counted in retraces, and retrace_gate
// can hold the next one until its data is decoded. Close stops and joins the thread before it
// frees the record.
std::atomic<u32> gTimer{0};

// A buffer goes kFree, kDecoding, kDecoded, kBusy and back to kFree. The state changes under the
// player's m; data is written without it, which kDecoding allows by reserving the buffer.
struct HVQM4BufV {
    enum State { kFree, kDecoding, kDecoded, kBusy };
    std::unique_ptr<u8[]> data;
    State state = kFree;
    s64 time_ns = 0;
};

// With out false, bytes 0 means free and bytes above 0 means waiting in sound_ready; out true
// means the caller has it. Freeing a buffer therefore needs both fields reset.
struct HVQM4BufA {
    std::unique_ptr<u8[]> data;  // pairs {right, left}
    u32 bytes = 0;
    bool out = false;  // handed out, not yet set free
};

namespace {

using moviekit::MovieHeader;

// The display's picture, the due one and those decoded ahead to cover the sound lead.
constexpr int kPictureBuffers = 8;
constexpr u32 kMaxSoundBuffers = 64;
constexpr u32 kSoundBufferBytes = moviekit::SoundDecoder::kMaxFrames * 4;
// Headless, a retrace waits until the sound is decoded this far past its time: what the movie's
// sound streams take ahead (a 20 ms block and a ring of 4096 samples).
constexpr s64 kSoundLeadNs = 120'000'000;
// A player that does not deliver within this long (held by something outside) lets the
// retrace pass; reported once.
constexpr auto kGateLimit = std::chrono::seconds(2);

}  // namespace

// The reader, the thread and both queues hold pointers into this record, so it must stay at its
// address, and bufa at its size, until the thread is joined.
struct HVQM4PlayerEx {
    std::string path;
    DVDFileInfo file{};
    MovieHeader header;
    OSThread thread{};
    bool thread_made = false, resumed = false;
    std::atomic<bool> stop{false};
    std::unique_ptr<moviekit::DvdReader> reader;
    moviekit::PictureDecoder pictures;
    moviekit::SoundDecoder sound;

    std::mutex m;
    std::condition_variable cv;
    bool started = false, finished = false, damaged = false, gate_waiting = false;
    bool gate_late_reported = false;
    u32 start_retrace = 0, field_rate = 60;
    HVQM4BufV bufv[kPictureBuffers];
    std::deque<HVQM4BufV*> decoded;  // in order, not yet handed out
    s64 last_picture_ns = -1;
    s64 picture_period_ns = 0;  // between the last two pictures
    s64 tolerance_ns = 0;
    s64 wanted_ns = -1;  // the time a waiting retrace needs decoded
    std::vector<HVQM4BufA> bufa;
    std::deque<HVQM4BufA*> sound_ready;
    s64 sound_decoded_ns = 0;
    u64 sound_frames_in = 0, sound_frames_out = 0, sound_limit = ~u64(0);
    u32 dropped_sound = 0;

    // The movie's time at retrace r: the first picture is due at the retrace after the start.
    s64 time_at(u32 r) const {
        // With start_retrace 100 at 60 fields, retrace 101 is time 0 and 103 is 33333333 ns.
        // Retrace 100 itself is negative, hence the signed casts.
        const s64 k = s64(r) - s64(start_retrace) - 1;
        return k * 1'000'000'000 / field_rate;
    }
    s64 now_ns() const { return time_at(VIGetRetraceCount()); }
    // Stamps are rounded to the timecode unit, so half a unit is forgiven. In 1 ms units a picture
    // meant for 66.67 ms is stamped 67 and is still due at the retrace of 66.67 ms; otherwise it
    // would show a retrace late.
    bool is_due(const HVQM4BufV* p, s64 t) const { return p->time_ns <= t + tolerance_ns; }
    // Played out: the last picture has had its time and the sound its end; a duration in the
    // header ends it earlier (a damaged one cannot hold the screen for longer).
    s64 end_ns() const {
        // The last picture lasts as long as the gap before it: pictures at 33 and 67 ms end at 101
        // ms, or later if the sound reaches further.
        const s64 content = std::max(last_picture_ns + picture_period_ns, sound_decoded_ns);
        return header.duration_ns >= 0 ? std::min(header.duration_ns, content) : content;
    }
};

namespace {

// Taken before a player's m where both are held; Start and Close let go of m first. The gate keeps
// it through its wait, so Close cannot delete the player meanwhile.
std::mutex g_active_lock;
HVQM4PlayerEx* g_active = nullptr;  // the started player the headless retraces wait for

// Frees decoded pictures that a newer due picture replaces (nobody took them in time).
void drop_superseded(HVQM4PlayerEx* p, s64 t) {
    // m must be held. Testing the second picture keeps the newest due one in front: at 100 ms,
    // pictures of 0, 33, 67 and 133 ms shrink to 67 and 133.
    while (p->decoded.size() >= 2 && p->is_due(p->decoded[1], t)) {
        p->decoded.front()->state = HVQM4BufV::kFree;
        p->decoded.pop_front();
    }
}

void end_with(HVQM4PlayerEx* p, const std::string& why) {
    OSReport("movie %s: playback ends: %s\n", p->path.c_str(), why.c_str());
}

// Takes each frame on the player thread and blocks there while no buffer is free, which limits how
// far decoding runs ahead. A status other than kOkCompleted ends the parsing.
class Sink : public moviekit::FrameSink {
public:
    explicit Sink(HVQM4PlayerEx* p) : p_(p) {}

    webm::Status on_frame(bool video, s64 time_ns, const u8* data, std::size_t size) override {
        return video ? picture(time_ns, data, size) : sound(time_ns, data, size);
    }

    std::string why;

private:
    webm::Status picture(s64 time_ns, const u8* data, std::size_t size) {
        HVQM4BufV* buf = nullptr;
        {
            std::unique_lock lk(p_->m);
            for (;;) {
                if (p_->stop.load()) return webm::Status(moviekit::kStopped);
                for (HVQM4BufV& b : p_->bufv)
                    if (b.state == HVQM4BufV::kFree) buf = &b;
                if (buf) break;
                // The gate asks for a retrace that the retrace count may not have reached, so the
                // later time decides. Without wanted_ns the thread could wait for a buffer while
                // the gate waits for the thread.
                drop_superseded(p_, std::max(p_->now_ns(), p_->wanted_ns));
                for (HVQM4BufV& b : p_->bufv)
                    if (b.state == HVQM4BufV::kFree) buf = &b;
                if (buf) break;
                // Retraces pass without a notify, so the wait is bounded and superseded pictures
                // are looked for again every 20 ms or so.
                p_->cv.wait_for(lk, std::chrono::milliseconds(20));
            }
            buf->state = HVQM4BufV::kDecoding;
        }
        const auto result = p_->pictures.decode(data, size, buf->data.get());
        std::lock_guard lk(p_->m);
        if (result != moviekit::PictureDecoder::kPicture) {
            buf->state = HVQM4BufV::kFree;
            // A frame may update the decoder and show nothing; the buffer goes back and no picture
            // time is recorded.
            if (result == moviekit::PictureDecoder::kNoPicture)
                return webm::Status(webm::Status::kOkCompleted);
            why = result == moviekit::PictureDecoder::kWrongSize
                      ? "a picture of another size than " + std::to_string(p_->header.width) +
                            " x " + std::to_string(p_->header.height)
                      : "the picture decoder refuses a picture";
            return webm::Status(moviekit::kDamaged);
        }
        buf->state = HVQM4BufV::kDecoded;
        buf->time_ns = time_ns;
        p_->decoded.push_back(buf);
        if (p_->last_picture_ns >= 0) p_->picture_period_ns = time_ns - p_->last_picture_ns;
        p_->last_picture_ns = time_ns;
        p_->cv.notify_all();
        return webm::Status(webm::Status::kOkCompleted);
    }

    webm::Status sound(s64 time_ns, const u8* data, std::size_t size) {
        const s32 n = p_->sound.decode(data, size, pairs_);
        if (n < 0) {
            why = "the sound decoder refuses a packet";
            return webm::Status(moviekit::kDamaged);
        }
        // The decoder's first pre_skip samples come before the sound; the duration ends it.
        u64 first = 0, frames = u64(n);
        const u64 skip = p_->header.pre_skip;
        // With pre_skip 312 and packets of 960, the first packet loses 312 frames and keeps 648;
        // the second is kept whole.
        if (p_->sound_frames_in < skip) first = std::min<u64>(frames, skip - p_->sound_frames_in);
        p_->sound_frames_in += u64(n);
        frames -= first;
        std::unique_lock lk(p_->m);
        // The inner min keeps the unsigned difference from wrapping. With a limit of 1000 and 648
        // frames out, a packet of 960 is cut to 352.
        frames = std::min<u64>(frames, p_->sound_limit - std::min(p_->sound_limit, p_->sound_frames_out));
        // Counts the whole packet, trimmed or not: 960 frames are 20 ms. The gate reads this time,
        // so it advances even when no frames are kept.
        const s64 until = time_ns + s64(n) * 1'000'000'000 / 48000;
        if (frames == 0) {
            p_->sound_decoded_ns = until;
            return webm::Status(webm::Status::kOkCompleted);
        }
        HVQM4BufA* buf = nullptr;
        for (;;) {
            if (p_->stop.load()) return webm::Status(moviekit::kStopped);
            for (HVQM4BufA& b : p_->bufa)
                if (!b.out && b.bytes == 0) buf = &b;
            if (buf) break;
            // Nobody takes the sound while a retrace waits for a picture behind it.
            if (p_->gate_waiting && !p_->sound_ready.empty()) {
                HVQM4BufA* old = p_->sound_ready.front();
                p_->sound_ready.pop_front();
                old->bytes = 0;
                ++p_->dropped_sound;
                continue;
            }
            p_->cv.wait_for(lk, std::chrono::milliseconds(20));
        }
        std::memcpy(buf->data.get(), pairs_ + 2 * first, std::size_t(frames) * 4);
        buf->bytes = u32(frames * 4);
        p_->sound_ready.push_back(buf);
        p_->sound_frames_out += frames;
        p_->sound_decoded_ns = until;
        p_->cv.notify_all();
        return webm::Status(webm::Status::kOkCompleted);
    }

    HVQM4PlayerEx* p_;
    s16 pairs_[moviekit::SoundDecoder::kMaxFrames * 2];
};

void* player_thread(void* param) {
    auto* p = static_cast<HVQM4PlayerEx*>(param);
    auto sink = std::make_unique<Sink>(p);
    std::string why;
    const webm::Status s = moviekit::play_movie_frames(*p->reader, p->header, *sink, &why);
    std::lock_guard lk(p->m);
    p->finished = true;
    // Being told to stop is no damage, but finished is set either way because the gate and
    // CheckExecute wait for it.
    if (!s.completed_ok() && s.code != moviekit::kStopped) {
        p->damaged = true;
        end_with(p, sink->why.empty() ? why : sink->why);
    }
    p->cv.notify_all();
    return nullptr;
}

// Headless: retrace next comes once the player has decoded what is due at it.
void retrace_gate(u32 next) {
    std::lock_guard active(g_active_lock);
    HVQM4PlayerEx* p = g_active;
    if (!p) return;
    std::unique_lock lk(p->m);
    if (!p->started) return;
    const s64 t = p->time_at(next);
    const bool sound = p->header.audio_track != 0;
    auto ready = [&] {
        // Told to exit, the retrace waits until the player has drained.
        if (p->finished || p->stop.load()) return p->finished;
        // The drive's problem holds the player, not the retraces.
        if (p->reader->waiting_for_drive() && dvd::drive_in_error(DVDGetDriveStatus())) return true;
        // Picture times do not go back, so one decoded past t proves that those due at t are
        // decoded too. Full sound buffers also count as heard, since the thread could not decode
        // further until one is taken.
        const bool picture = p->last_picture_ns > t + p->tolerance_ns;
        const bool heard = !sound || p->sound_decoded_ns >= t + kSoundLeadNs ||
                           p->sound_ready.size() >= p->bufa.size();
        return picture && heard;
    };
    p->wanted_ns = t;
    p->gate_waiting = true;
    p->cv.notify_all();
    if (!p->cv.wait_for(lk, kGateLimit, ready) && !p->gate_late_reported) {
        p->gate_late_reported = true;
        OSReport("movie %s: the player is late; the retraces go on\n", p->path.c_str());
    }
    p->gate_waiting = false;
}

// Deletes p, so the caller must not touch it afterwards, and joins no thread, so it fits only
// before one is made. The report comes first because the path lives in p.
s32 refuse(HVQM4PlayerEx* p, s32 code, const std::string& why, s32* err) {
    OSReport("movie %s: refused: %s\n", p->path.c_str(), why.c_str());
    if (p->file.entrynum >= 0) DVDClose(&p->file);
    delete p;
    if (err) *err = code;
    return code;
}

}  // namespace

HVQM4PlayerEx* HVQM4PlayerExCreate(const char* path, s32 soundBuffers, s32 priority,
                                   u32 stackSize, s32 audioTrack,
                                   HVQM4DvdStatusCallback dvdStatus, u32 flags, s32* err) {
    if (err) *err = HVQM4_ERR_NONE;
    if (!path || soundBuffers < 2 || priority < OS_PRIORITY_MIN || priority > OS_PRIORITY_MAX ||
        audioTrack != -1 || flags != 0) {
        if (err) *err = HVQM4_ERR_PARAM;
        return nullptr;
    }
    auto* p = new HVQM4PlayerEx;
    p->path = path;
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
    const MovieHeader& h = p->header;
    if (!p->pictures.open(h.width, h.height) || (h.audio_track && !p->sound.open(h.channels))) {
        refuse(p, HVQM4_ERR_CODEC, "a decoder would not start", err);
        return nullptr;
    }
    p->tolerance_ns = s64(h.timecode_scale / 2);
    // A duration of 10 s gives 480000 frames. The header pass refuses 3.6e12 ns and more, so the
    // product fits u64.
    if (h.duration_ns >= 0) p->sound_limit = u64(h.duration_ns) * 48000 / 1'000'000'000;
    for (HVQM4BufV& b : p->bufv) b.data = std::make_unique<u8[]>(std::size_t(h.width) * h.height * 3 / 2);
    p->bufa.resize(std::min<u32>(u32(soundBuffers), kMaxSoundBuffers));
    for (HVQM4BufA& b : p->bufa) b.data = std::make_unique<u8[]>(kSoundBufferBytes);
    // The thread is made suspended and decodes nothing until OSResumeThread, which Start calls, or
    // Close for a player not started.
    if (!OSCreateThread(&p->thread, player_thread, p, nullptr, stackSize, priority, 0)) {
        refuse(p, HVQM4_ERR_THREAD, "the player thread could not be made", err);
        return nullptr;
    }
    p->thread_made = true;
    return p;
}

// Sets the clock values before the gate and the thread can use them. A later player takes over the
// gate from an earlier one.
void HVQM4PlayerExStart(HVQM4PlayerEx* p) {
    if (!p || p->started) return;
    {
        std::lock_guard lk(p->m);
        p->started = true;
        p->start_retrace = VIGetRetraceCount();
        p->field_rate = VIGetTvFormat() == VI_PAL ? 50 : 60;
    }
    {
        std::lock_guard active(g_active_lock);
        g_active = p;
    }
    vi_set_retrace_gate(retrace_gate);
    p->resumed = true;
    OSResumeThread(&p->thread);
}

// TRUE before Start. After an exit request the thread's end decides. Otherwise the decoded queue
// must empty first, and then end_ns must be reached, which gives the last picture its time; damage
// skips that last wait.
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
    // Set under m, so a waiter cannot test stop and then miss the notify before it sleeps.
    p->stop.store(true);
    p->cv.notify_all();
}

BOOL HVQM4PlayerExControlCheckNormal(HVQM4PlayerEx* p) {
    if (!p) return FALSE;
    std::lock_guard lk(p->m);
    return p->started && !p->stop.load() && !p->damaged ? TRUE : FALSE;
}

s32 HVQM4PlayerExClose(HVQM4PlayerEx* p) {
    if (!p) return HVQM4_ERR_PARAM;
    // Must come before g_active_lock: a waiting gate holds that lock, and stop lets the thread
    // finish and so ends the wait.
    HVQM4PlayerExControlExit(p);
    {
        std::lock_guard active(g_active_lock);
        if (g_active == p) {
            g_active = nullptr;
            vi_set_retrace_gate(nullptr);
        }
    }
    if (p->thread_made) {
        // The join would wait forever on a suspended thread. Once resumed, it finds stop set when
        // the reader goes to the disc.
        if (!p->resumed) OSResumeThread(&p->thread);
        OSJoinThread(&p->thread, nullptr);
    }
    if (p->file.entrynum >= 0) DVDClose(&p->file);
    delete p;
    return HVQM4_ERR_NONE;
}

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
    drop_superseded(p, t);
    HVQM4BufV* pic = p->decoded.front();
    // A drop leaves a due picture in front, so returning here means no buffer was freed and no
    // notify is needed.
    if (!p->is_due(pic, t)) return nullptr;
    p->decoded.pop_front();
    pic->state = HVQM4BufV::kBusy;
    gTimer.store(u32(pic->time_ns / 1'000'000));
    p->cv.notify_all();
    return pic;
}

u8* HVQM4PlayerExBufvGetBuff(HVQM4PlayerEx*, HVQM4BufV* pic) { return pic ? pic->data.get() : nullptr; }

void HVQM4PlayerExBufvSetBusyFlag(HVQM4PlayerEx* p, HVQM4BufV* pic, BOOL busy) {
    if (!p || !pic || busy) return;
    std::lock_guard lk(p->m);
    // A second release finds another state and leaves the buffer alone, even if the decoder has
    // taken it again.
    if (pic->state != HVQM4BufV::kBusy) return;
    pic->state = HVQM4BufV::kFree;
    p->cv.notify_all();
}

HVQM4BufA* HVQM4PlayerExBufaGetSend(HVQM4PlayerEx* p) {
    if (!p) return nullptr;
    std::lock_guard lk(p->m);
    if (!p->started || p->sound_ready.empty()) return nullptr;
    HVQM4BufA* a = p->sound_ready.front();
    p->sound_ready.pop_front();
    a->out = true;
    return a;
}

u32 HVQM4PlayerExBufaGetSize(HVQM4PlayerEx*, HVQM4BufA* a) { return a ? a->bytes : 0; }
u8* HVQM4PlayerExBufaGetBuff(HVQM4PlayerEx*, HVQM4BufA* a) { return a ? a->data.get() : nullptr; }

void HVQM4PlayerExBufaSetFree(HVQM4PlayerEx* p, HVQM4BufA* a) {
    if (!p || !a) return;
    std::lock_guard lk(p->m);
    if (!a->out) return;
    a->out = false;
    a->bytes = 0;
    p->cv.notify_all();
}

u32 HVQM4PlayerExGetWidth(HVQM4PlayerEx* p) { return p ? p->header.width : 0; }
u32 HVQM4PlayerExGetHeight(HVQM4PlayerEx* p) { return p ? p->header.height : 0; }

const char* HVQM4ErrorText(s32 err) {
    // Indexed by code, so the order must follow the constants; a code added without a text would
    // give a null pointer here.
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

void ReportErrcode(s32 err) { OSReport("HVQM4 error %d: %s\n", err, HVQM4ErrorText(err)); }
