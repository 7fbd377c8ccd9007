#pragma once
// The player's record and its machinery: the decoding thread, the buffers it fills, and the
// headless retrace gate. The calls of HVQM4.h work on the record under its lock.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dvd/DVDFs.h"
#include "platform/moviekit/HVQM4.h"
#include "platform/moviekit/MovieDecode.h"
#include "platform/moviekit/MovieFile.h"
#include "platform/os/OSThread.h"
#include "platform/vi/VI.h"

namespace moviekit {

// The display's picture, the due one and those decoded ahead to cover the sound lead.
inline constexpr int kPictureBuffers = 8;
inline constexpr u32 kMaxSoundBuffers = 64;
inline constexpr u32 kSoundBufferBytes = SoundDecoder::kMaxFrames * 4;

} // namespace moviekit

struct HVQM4BufV {
    enum State { kFree, kDecoding, kDecoded, kBusy };
    std::unique_ptr<u8[]> data;
    State state = kFree;
    s64 time_ns = 0;
};

struct HVQM4BufA {
    std::unique_ptr<u8[]> data; // pairs {right, left}
    u32 bytes = 0;
    bool out = false; // handed out, not yet set free
};

struct HVQM4PlayerEx {
    std::string path;
    DVDFileInfo file{};
    moviekit::MovieHeader header;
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
    HVQM4BufV bufv[moviekit::kPictureBuffers];
    std::deque<HVQM4BufV*> decoded; // in order, not yet handed out
    s64 last_picture_ns = -1;
    s64 picture_period_ns = 0; // between the last two pictures
    s64 tolerance_ns = 0;
    s64 wanted_ns = -1; // the time a waiting retrace needs decoded
    std::vector<HVQM4BufA> bufa;
    std::deque<HVQM4BufA*> sound_ready;
    s64 sound_decoded_ns = 0;
    u64 sound_frames_in = 0, sound_frames_out = 0, sound_limit = ~u64(0);

    // The movie's time at retrace r: the first picture is due at the retrace after the start.
    s64 time_at(u32 r) const {
        const s64 k = s64(r) - s64(start_retrace) - 1;
        return k * 1'000'000'000 / field_rate;
    }
    s64 now_ns() const { return time_at(VIGetRetraceCount()); }
    bool is_due(const HVQM4BufV* p, s64 t) const { return p->time_ns <= t + tolerance_ns; }
    // Played out: the last picture has had its time and the sound its end; a duration in the
    // header ends it earlier (a damaged one cannot hold the screen for longer).
    s64 end_ns() const {
        const s64 content = std::max(last_picture_ns + picture_period_ns, sound_decoded_ns);
        return header.duration_ns >= 0 ? std::min(header.duration_ns, content) : content;
    }
};

namespace moviekit {

// Frees decoded pictures that a newer due picture (at time t) replaces: nobody took them in time.
void drop_superseded(HVQM4PlayerEx* p, s64 t);
// The player thread: decodes the file's frames into the buffers until the end, damage or exit.
void* player_thread(void* param);
// The started player the headless retraces wait for (one at a time), or none.
void set_gated_player(HVQM4PlayerEx* p);
void forget_gated_player(HVQM4PlayerEx* p);

} // namespace moviekit
