/*
 * Reads a WebM movie from the disc in two passes over the same parser library. read_movie_header
 * checks the header, tracks and index and stops at the first cluster; play_movie_frames then needs
 * a reader back at the file's start and passes each picture or sound frame to a FrameSink.
 * DvdReader feeds both through a one-block cache and also watches the drive and the stop flag.
 * Callbacks end a pass by returning a status other than kOkCompleted, and the first reason given
 * is kept as the text.
 */
#include "platform/moviekit/MovieFile.h"

#include <webm/webm_parser.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/dvd/DVD.h"
#include "platform/dvd/DVDRead.h"
#include "platform/dvd/DvdDrive.h"

namespace moviekit {
namespace {

constexpr u32 kBlockBytes = 64 * 1024;
constexpr std::size_t kMaxFrameBytes = 4u << 20; // far above any picture the kit plays

// Rounds up to a multiple of 32, the unit of disc reads: 100 becomes 128 and 128 stays.
u64 padded_length(const DVDFileInfo* file) {
    return (u64(file->length) + 31u) & ~u64(31);
}

// Keeps a reason that is already there, so the text names the first thing that went wrong.
webm::Status damaged(std::string* why, std::string text) {
    if (why && why->empty()) *why = std::move(text);
    return webm::Status(kDamaged);
}

// Reads the OpusHead: "OpusHead", version 1, channels, pre-skip (le16), rate (le32), ...
bool parse_opus_head(const std::vector<std::uint8_t>& head, u32* channels, u32* pre_skip) {
    if (head.size() < 19 || std::memcmp(head.data(), "OpusHead", 8) != 0) return false;
    if ((head[8] & 0xF0) != 0) return false; // a version the kit does not know
    *channels = head[9];
    *pre_skip = u32(head[10]) | u32(head[11]) << 8;
    return head[18] == 0; // channel mapping family 0: mono or stereo
}

// Fills the MovieHeader as the parser meets the elements. A refusal puts its code in error and its
// text in why, because the parser itself passes back just the one status kDamaged.
class HeaderCallback : public webm::Callback {
  public:
    explicit HeaderCallback(MovieHeader* h) : h_(h) {}

    webm::Status OnEbml(const webm::ElementMetadata&, const webm::Ebml& ebml) override {
        if (ebml.doc_type.value() != "webm") return fail(HVQM4_ERR_FORMAT, "not a WebM file");
        seen_ebml_ = true;
        return ok();
    }
    webm::Status OnSegmentBegin(const webm::ElementMetadata& m, webm::Action* action) override {
        // Where the segment's contents begin in the file. Cue positions are relative to this
        // offset, so it has to be known before OnCuePoint.
        segment_data_ = m.position + m.header_size;
        *action = webm::Action::kRead;
        return ok();
    }
    webm::Status OnInfo(const webm::ElementMetadata&, const webm::Info& info) override {
        const u64 scale = info.timecode_scale.value();
        if (scale < 1000 || scale > 1000000000) return fail(HVQM4_ERR_FORMAT, "bad timecode scale");
        h_->timecode_scale = scale;
        if (info.duration.is_present()) {
            const double d = info.duration.value() * double(scale);
            // Written as a negation so that NaN is refused too. The bound is one hour in ns; 10000
            // units of 1000000 ns make 1e10 ns, or 10 s.
            if (!(d >= 0.0 && d < 3.6e12)) return fail(HVQM4_ERR_FORMAT, "bad duration");
            h_->duration_ns = s64(d + 0.5);
        }
        seen_info_ = true;
        return ok();
    }
    webm::Status OnTrackEntry(const webm::ElementMetadata&, const webm::TrackEntry& t) override {
        const std::string& codec = t.codec_id.value();
        const u64 number = t.track_number.value();
        // 0 stands for no track in video_track and audio_track, so a real track cannot have it.
        if (number == 0) return fail(HVQM4_ERR_FORMAT, "track number 0");
        if (t.track_type.value() == webm::TrackType::kVideo && h_->video_track == 0) {
            if (codec != "V_VP9") return fail(HVQM4_ERR_TRACK, "pictures are not VP9: " + codec);
            const u64 w = t.video.value().pixel_width.value();
            const u64 hgt = t.video.value().pixel_height.value();
            // Both sides must be even because the chroma planes are half as wide and half as high.
            if (w < 16 || hgt < 16 || w > HVQM4_MAX_WIDTH || hgt > HVQM4_MAX_HEIGHT || (w & 1) ||
                (hgt & 1))
                return fail(HVQM4_ERR_SIZE,
                            "picture size " + std::to_string(w) + " x " + std::to_string(hgt));
            h_->video_track = number;
            h_->width = u32(w);
            h_->height = u32(hgt);
        } else if (t.track_type.value() == webm::TrackType::kAudio && h_->audio_track == 0) {
            if (codec != "A_OPUS") return fail(HVQM4_ERR_TRACK, "sound is not Opus: " + codec);
            u32 channels = 0, pre_skip = 0;
            if (!parse_opus_head(t.codec_private.value(), &channels, &pre_skip) ||
                (channels != 1 && channels != 2) || t.audio.value().channels.value() != channels ||
                t.audio.value().sampling_frequency.value() != 48000.0)
                return fail(HVQM4_ERR_TRACK, "Opus track is not 48 kHz mono or stereo");
            h_->audio_track = number;
            h_->channels = channels;
            h_->pre_skip = pre_skip;
        }
        return ok();
    }
    webm::Status OnCuePoint(const webm::ElementMetadata&, const webm::CuePoint& cue) override {
        const u64 time = cue.time.value();
        if (h_->cue_count > 0 && time < last_cue_)
            return fail(HVQM4_ERR_FORMAT, "cue times go back");
        last_cue_ = time;
        for (const auto& p : cue.cue_track_positions) {
            const u64 at = p.value().cluster_position.value();
            // The first test keeps the sum in the second from wrapping. With contents at 50 in a
            // file of 1000 bytes, position 949 passes and 950 is refused.
            if (at > file_length_ || segment_data_ + at >= file_length_)
                return fail(HVQM4_ERR_FORMAT, "a cue points outside the file");
        }
        ++h_->cue_count;
        return ok();
    }
    webm::Status OnClusterBegin(const webm::ElementMetadata&, const webm::Cluster&,
                                webm::Action* action) override {
        *action = webm::Action::kSkip;
        // Ends the pass before any frame is read. An index placed after the clusters is therefore
        // not seen, and read_movie_header refuses the file for its cue_count of 0.
        return webm::Status(kHeaderDone);
    }

    s32 error = HVQM4_ERR_NONE;
    std::string why;
    u64 file_length_ = 0;
    bool seen_ebml_ = false, seen_info_ = false;

  private:
    static webm::Status ok() { return webm::Status(webm::Status::kOkCompleted); }
    webm::Status fail(s32 code, std::string text) {
        error = code;
        why = std::move(text);
        return webm::Status(kDamaged);
    }

    MovieHeader* h_;
    u64 segment_data_ = 0;
    u64 last_cue_ = 0;
};

// Turns blocks into timed frames: a cluster sets the base time, begin_block picks the track and
// works out the time, and OnFrame gathers the bytes and calls the sink.
class PlayCallback : public webm::Callback {
  public:
    PlayCallback(const MovieHeader& h, FrameSink& sink, std::string* why)
        : h_(h), sink_(sink), why_(why) {}

    webm::Status OnClusterBegin(const webm::ElementMetadata&, const webm::Cluster& cluster,
                                webm::Action* action) override {
        if (!cluster.timecode.is_present()) return damaged(why_, "a cluster without a time");
        // Block times (cluster time + a 16-bit offset, in timecode units) stay far inside s64 ns.
        if (cluster.timecode.value() > (u64(1) << 61) / h_.timecode_scale)
            return damaged(why_, "a cluster time out of range");
        cluster_time_ = s64(cluster.timecode.value());
        *action = webm::Action::kRead;
        return webm::Status(webm::Status::kOkCompleted);
    }
    webm::Status OnSimpleBlockBegin(const webm::ElementMetadata&, const webm::SimpleBlock& b,
                                    webm::Action* action) override {
        return begin_block(b, action);
    }
    webm::Status OnBlockBegin(const webm::ElementMetadata&, const webm::Block& b,
                              webm::Action* action) override {
        return begin_block(b, action);
    }
    webm::Status OnFrame(const webm::FrameMetadata& m, webm::Reader* reader,
                         std::uint64_t* bytes_remaining) override {
        if (!video_ && !audio_) return Callback::OnFrame(m, reader, bytes_remaining);
        if (m.size > kMaxFrameBytes) return damaged(why_, "a frame too big");
        // The parser can call again for the same frame after a partial read, so got_ keeps the
        // place reached. It is back at 0 after each complete frame, which lets the next one of
        // equal size reuse the storage.
        if (frame_.size() != m.size) {
            frame_.resize(m.size);
            got_ = 0;
        }
        while (*bytes_remaining > 0) {
            std::uint64_t n = 0;
            webm::Status s = reader->Read(*bytes_remaining, frame_.data() + got_, &n);
            got_ += n;
            *bytes_remaining -= n;
            if (s.code != webm::Status::kOkCompleted && s.code != webm::Status::kOkPartial)
                return s;
        }
        got_ = 0;
        return sink_.on_frame(video_, time_ns_, frame_.data(), frame_.size());
    }

  private:
    webm::Status begin_block(const webm::Block& b, webm::Action* action) {
        video_ = b.track_number == h_.video_track;
        audio_ = h_.audio_track != 0 && b.track_number == h_.audio_track;
        *action = webm::Action::kRead;
        if (!video_ && !audio_) return webm::Status(webm::Status::kOkCompleted);
        // A laced block carries several frames under a single time, and the player needs a time
        // for each.
        if (b.num_frames != 1) return damaged(why_, "laced blocks");
        // A cluster at 5000 with a block offset of 33 and a scale of 1000000 gives 5033000000 ns.
        const s64 t = (cluster_time_ + b.timecode) * s64(h_.timecode_scale);
        // Each track has its own last time, since sound and pictures are interleaved and may
        // overlap. Starting at -1 admits time 0 and refuses negative times; equal times pass.
        s64& last = video_ ? last_video_ : last_audio_;
        if (t < last) return damaged(why_, "times go back");
        last = t;
        time_ns_ = t;
        return webm::Status(webm::Status::kOkCompleted);
    }

    const MovieHeader& h_;
    FrameSink& sink_;
    std::string* why_;
    s64 cluster_time_ = 0, time_ns_ = 0;
    s64 last_video_ = -1, last_audio_ = -1;
    bool video_ = false, audio_ = false;
    std::vector<u8> frame_;
    std::uint64_t got_ = 0;
};

} // namespace

// The disc writes straight into the block, which must be aligned to 32 bytes. A failed allocation
// shows up later, when fill returns false.
DvdReader::DvdReader(DVDFileInfo* file, HVQM4DvdStatusCallback status,
                     const std::atomic<bool>* stop)
    : file_(file), status_(status), stop_(stop),
      block_(static_cast<u8*>(std::aligned_alloc(32, kBlockBytes))) {}

DvdReader::~DvdReader() {
    std::free(block_);
}

// Loads the block around pos_, which must be below the file length or the subtractions wrap. In a
// file of 100010 bytes, pos_ 70000 gives start 69984 and bytes 30048 with the padding; 30026 of
// these belong to the file, and block_bytes_ keeps just those.
bool DvdReader::fill() {
    const u64 start = pos_ & ~u64(31);
    const u64 bytes = std::min<u64>(kBlockBytes, padded_length(file_) - start);
    for (;;) {
        // Tested in each round, so a drive that stays in error cannot keep the thread from ending.
        // stopped_ lets Read tell this from a failed read.
        if (stop_ && stop_->load(std::memory_order_acquire)) {
            stopped_ = true;
            return false;
        }
        const s32 status = DVDGetDriveStatus();
        if (status_) status_(status);
        if (!dvd::drive_in_error(status)) break;
        waiting_.store(true, std::memory_order_release);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    waiting_.store(false, std::memory_order_release);
    if (!block_) return false;
    const s32 got = DVDReadPrio(file_, block_, s32(bytes), s32(start), 2);
    // Coming up short in the padding is accepted; coming up short in the file's own bytes is a
    // failure.
    if (got < 0 || u64(got) < std::min<u64>(bytes, file_->length - start)) return false;
    block_start_ = start;
    block_bytes_ = std::min<u64>(u64(got), file_->length - start);
    return true;
}

webm::Status DvdReader::Read(std::size_t num_to_read, std::uint8_t* buffer,
                             std::uint64_t* num_actually_read) {
    *num_actually_read = 0;
    if (pos_ >= file_->length) return webm::Status(webm::Status::kEndOfFile);
    if (pos_ < block_start_ || pos_ >= block_start_ + block_bytes_) {
        if (!fill()) return webm::Status(stopped_ ? kStopped : kReadFailed);
    }
    // Stops at the block's end: asked for 100 bytes with 40 left, it gives 40 and kOkPartial, and
    // the next call loads the following block.
    const u64 n = std::min<u64>(num_to_read, block_start_ + block_bytes_ - pos_);
    std::memcpy(buffer, block_ + (pos_ - block_start_), n);
    pos_ += n;
    *num_actually_read = n;
    return webm::Status(n == num_to_read ? webm::Status::kOkCompleted : webm::Status::kOkPartial);
}

// Moves the position without touching the disc; the next Read loads a new block if the place is
// outside the present one.
webm::Status DvdReader::Skip(std::uint64_t num_to_skip, std::uint64_t* num_actually_skipped) {
    *num_actually_skipped = 0;
    if (pos_ >= file_->length) return webm::Status(webm::Status::kEndOfFile);
    const u64 n = std::min<u64>(num_to_skip, file_->length - pos_);
    pos_ += n;
    *num_actually_skipped = n;
    return webm::Status(n == num_to_skip ? webm::Status::kOkCompleted : webm::Status::kOkPartial);
}

s32 read_movie_header(DvdReader& reader, MovieHeader* header, std::string* why) {
    *header = MovieHeader{};
    HeaderCallback cb(header);
    cb.file_length_ = reader.length();
    webm::WebmParser parser;
    const webm::Status s = parser.Feed(&cb, &reader);
    s32 code = cb.error;
    std::string text = cb.why;
    // A refusal by the callback comes first, because its code is more exact than the parser's
    // status. kHeaderDone is the expected end here, and a completed parse means that no cluster
    // came.
    if (code == HVQM4_ERR_NONE) {
        if (s.code == kReadFailed) {
            code = HVQM4_ERR_READ;
            text = "the disc could not be read";
        } else if (s.code != kHeaderDone) {
            code = HVQM4_ERR_FORMAT;
            text = s.completed_ok() ? "no pictures"
                                    : "damaged header (" + std::to_string(s.code) + ")";
        } else if (!cb.seen_ebml_ || !cb.seen_info_) {
            code = HVQM4_ERR_FORMAT;
            text = "no segment information";
        } else if (header->video_track == 0) {
            code = HVQM4_ERR_TRACK;
            text = "no picture track";
        } else if (header->cue_count == 0) {
            code = HVQM4_ERR_FORMAT;
            text = "no index before the first cluster";
        }
    }
    if (why) *why = text;
    return code;
}

webm::Status play_movie_frames(DvdReader& reader, const MovieHeader& header, FrameSink& sink,
                               std::string* why) {
    PlayCallback cb(header, sink, why);
    webm::WebmParser parser;
    webm::Status s = parser.Feed(&cb, &reader);
    // Fills in a general text when no callback has left a reason. For kStopped it stays empty,
    // since being told to stop is no error.
    if (!s.completed_ok() && why && why->empty()) {
        if (s.code == kReadFailed)
            *why = "the disc could not be read";
        else if (s.code == webm::Status::kEndOfFile)
            *why = "the file ends early";
        else if (s.code != kStopped)
            *why = "damaged data (" + std::to_string(s.code) + ")";
    }
    return s;
}

} // namespace moviekit
