/*
 * Decodes a movie on its own thread and, headless, holds each retrace until what is due at it is
 * decoded. player_thread runs the file's frames through Sink, which fills the fixed picture and
 * sound buffers of the player's record and waits when none is free. Both sides meet under the
 * record's lock: retrace_gate posts the time it needs, and the sink uses that to free buffers
 * nobody took. The player must be registered with set_gated_player for its retraces to wait.
 */
#include "platform/moviekit/MoviePlayer.h"

#include <algorithm>
#include <cstring>

#include "platform/dvd/DVD.h"
#include "platform/dvd/DvdDrive.h"
#include "platform/os/OSReport.h"
#include "platform/vi/ViRetrace.h"

namespace moviekit {
namespace {

// A player that does not deliver within this long (held by something outside) lets the
// retrace pass; reported once.
constexpr auto kGateLimit = std::chrono::seconds(2);
// Headless, a retrace waits until the sound is decoded this far past its time: what the movie's
// sound streams take ahead (a 20 ms block and a ring of 4096 samples).
constexpr s64 kSoundLeadNs = 120'000'000;

// retrace_gate holds this through its whole wait, so once forget_gated_player returns, no retrace
// is still using the record. It is taken before the record's own lock, never after it.
std::mutex g_active_lock;
HVQM4PlayerEx* g_active = nullptr; // the started player the headless retraces wait for

void end_with(HVQM4PlayerEx* p, const std::string& why) {
    OSReport("movie %s: playback ends: %s\n", p->path.c_str(), why.c_str());
}

class Sink : public moviekit::FrameSink {
  public:
    explicit Sink(HVQM4PlayerEx* p) : p_(p) {}

    webm::Status on_frame(bool video, s64 time_ns, const u8* data, std::size_t size) override {
        return video ? picture(time_ns, data, size) : sound(time_ns, data, size);
    }

    // Filled just before kDamaged is returned; player_thread prefers it to the parser's reason.
    std::string why;

  private:
    // Claims a buffer under the lock, decodes without it, then takes it again to publish the
    // picture.
    webm::Status picture(s64 time_ns, const u8* data, std::size_t size) {
        HVQM4BufV* buf = nullptr;
        {
            std::unique_lock lk(p_->m);
            for (;;) {
                if (p_->stop.load()) return webm::Status(moviekit::kStopped);
                for (HVQM4BufV& b : p_->bufv)
                    if (b.state == HVQM4BufV::kFree) buf = &b;
                if (buf) break;
                // The retrace waiting in the gate can be ahead of the current count, so the later
                // time decides. Otherwise a pool full of old pictures could hold the gate until
                // its limit.
                drop_superseded(p_, std::max(p_->now_ns(), p_->wanted_ns));
                for (HVQM4BufV& b : p_->bufv)
                    if (b.state == HVQM4BufV::kFree) buf = &b;
                if (buf) break;
                // Progress does not hang on a notify: every 20 ms the stop flag and the movie's
                // time are looked at again.
                p_->cv.wait_for(lk, std::chrono::milliseconds(20));
            }
            buf->state = HVQM4BufV::kDecoding;
        }
        const auto result = p_->pictures.decode(data, size, buf->data.get());
        std::lock_guard lk(p_->m);
        if (result != moviekit::PictureDecoder::kPicture) {
            // A frame that yields no picture is not damage: its buffer goes back and the pass goes
            // on.
            buf->state = HVQM4BufV::kFree;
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
        // Pictures at 0 and 40 ms give a period of 40 ms, which end_ns adds after the last
        // picture. The first picture leaves it at 0.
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
        // With a pre_skip of 1200 and packets of 960 samples, the first packet is dropped whole
        // and the second loses 240, leaving 720.
        const u64 skip = p_->header.pre_skip;
        if (p_->sound_frames_in < skip) first = std::min<u64>(frames, skip - p_->sound_frames_in);
        p_->sound_frames_in += u64(n);
        frames -= first;
        std::unique_lock lk(p_->m);
        // The inner min keeps the unsigned difference from wrapping once the limit is reached.
        frames = std::min<u64>(frames,
                               p_->sound_limit - std::min(p_->sound_limit, p_->sound_frames_out));
        const s64 until = time_ns + s64(n) * 1'000'000'000 / 48000;
        // A packet trimmed to nothing takes no buffer but still moves the decoded time on, which
        // the gate and end_ns read.
        if (frames == 0) {
            p_->sound_decoded_ns = until;
            return webm::Status(webm::Status::kOkCompleted);
        }
        HVQM4BufA* buf = nullptr;
        for (;;) {
            if (p_->stop.load()) return webm::Status(moviekit::kStopped);
            // Zero bytes marks a buffer as free, so dropping the oldest ready block below only
            // clears its count and searches again.
            for (HVQM4BufA& b : p_->bufa)
                if (!b.out && b.bytes == 0) buf = &b;
            if (buf) break;
            // Nobody takes the sound while a retrace waits for a picture behind it.
            if (p_->gate_waiting && !p_->sound_ready.empty()) {
                HVQM4BufA* old = p_->sound_ready.front();
                p_->sound_ready.pop_front();
                old->bytes = 0;
                continue;
            }
            p_->cv.wait_for(lk, std::chrono::milliseconds(20));
        }
        // A frame is two s16, so 2 * first steps over the trimmed pairs and each kept frame is 4
        // bytes.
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

// Headless: retrace next comes once the player has decoded what is due at it.
void retrace_gate(u32 next) {
    std::lock_guard active(g_active_lock);
    HVQM4PlayerEx* p = g_active;
    if (!p) return;
    std::unique_lock lk(p->m);
    if (!p->started) return;
    // With a start at retrace 100 and 60 fields a second, retrace 101 is time 0 and 102 is
    // 16666666 ns.
    const s64 t = p->time_at(next);
    const bool sound = p->header.audio_track != 0;
    auto ready = [&] {
        // Told to exit, the retrace waits until the player has drained.
        if (p->finished || p->stop.load()) return p->finished;
        // The drive's problem holds the player, not the retraces.
        if (p->reader->waiting_for_drive() && dvd::drive_in_error(DVDGetDriveStatus())) return true;
        // Only a picture later than t shows that the one due at t has been decoded, since block
        // times do not go back.
        const bool picture = p->last_picture_ns > t + p->tolerance_ns;
        // When every sound buffer is ready and untaken, decoding cannot get further ahead, so that
        // counts as enough.
        const bool heard = !sound || p->sound_decoded_ns >= t + kSoundLeadNs ||
                           p->sound_ready.size() >= p->bufa.size();
        return picture && heard;
    };
    // Posted before the notify, so a sink asleep on a full pool wakes to the new time and can free
    // what it supersedes.
    p->wanted_ns = t;
    p->gate_waiting = true;
    p->cv.notify_all();
    if (!p->cv.wait_for(lk, kGateLimit, ready) && !p->gate_late_reported) {
        p->gate_late_reported = true;
        OSReport("movie %s: the player is late; the retraces go on\n", p->path.c_str());
    }
    p->gate_waiting = false;
}

} // namespace

// The caller holds the record's lock. The newest due picture stays: with pictures at 0, 40 and 80
// ms, t at 50 ms and no tolerance, only the first is freed.
void drop_superseded(HVQM4PlayerEx* p, s64 t) {
    while (p->decoded.size() >= 2 && p->is_due(p->decoded[1], t)) {
        p->decoded.front()->state = HVQM4BufV::kFree;
        p->decoded.pop_front();
    }
}

void* player_thread(void* param) {
    auto* p = static_cast<HVQM4PlayerEx*>(param);
    auto sink = std::make_unique<Sink>(p);
    std::string why;
    const webm::Status s = moviekit::play_movie_frames(*p->reader, p->header, *sink, &why);
    std::lock_guard lk(p->m);
    // Set however the pass ended, as a stopping gate waits for this flag alone.
    p->finished = true;
    if (!s.completed_ok() && s.code != moviekit::kStopped) {
        p->damaged = true;
        end_with(p, sink->why.empty() ? why : sink->why);
    }
    p->cv.notify_all();
    return nullptr;
}

void set_gated_player(HVQM4PlayerEx* p) {
    {
        std::lock_guard active(g_active_lock);
        g_active = p;
    }
    vi_set_retrace_gate(retrace_gate);
}

void forget_gated_player(HVQM4PlayerEx* p) {
    std::lock_guard active(g_active_lock);
    // A player already replaced by a newer one must not take away the newer one's gate.
    if (g_active != p) return;
    g_active = nullptr;
    vi_set_retrace_gate(nullptr);
}

} // namespace moviekit
