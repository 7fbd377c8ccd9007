#pragma once
// The kit's movie file, read through the disc with libwebm's parser.
//
// A movie is a WebM file (EBML doc type "webm") that the kit accepts when:
// - the segment's Info is there (any timecode scale from 1 µs to 1 s; Duration, when given,
//   ends the sound and the playing time);
// - one track is a VP9 picture track ("V_VP9") with an even pixel size of at least 16 x 16 and
//   at most HVQM4_MAX_WIDTH x HVQM4_MAX_HEIGHT; every picture decodes to that size;
// - a sound track, if any, is Opus ("A_OPUS") in one or two channels at 48000 Hz with its
//   OpusHead as the codec private data; other track kinds are ignored;
// - the Cues come before the first cluster, with cue times that do not go back and cluster
//   positions inside the file (the index the kit checks before it plays);
// - block times (cluster time + block time) do not go back within a track.
// Each picture is one SimpleBlock (or Block) frame; lacing is not used.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include <webm/callback.h>
#include <webm/reader.h>
#include <webm/status.h>

#include "platform/dvd/DVDFs.h"
#include "platform/moviekit/HVQM4.h"

namespace moviekit {

// Application statuses the kit's reader and callbacks return through the parser.
inline constexpr std::int32_t kStopped = 1; // told to exit
inline constexpr std::int32_t kReadFailed = 2;
inline constexpr std::int32_t kHeaderDone = 3; // the first cluster is reached
inline constexpr std::int32_t kDamaged = 4;    // a check of the kit's own failed

struct MovieHeader {
    u64 timecode_scale = 1000000; // ns per time unit
    s64 duration_ns = -1;         // -1: not given
    u64 video_track = 0;
    u32 width = 0, height = 0;
    u64 audio_track = 0; // 0: none
    u32 channels = 0;
    u32 pre_skip = 0; // samples the Opus decoder gives before the sound starts
    u32 cue_count = 0;
};

// libwebm's reader over the disc: reads in aligned blocks with DVDReadPrio. Before each read it
// tells the status callback the drive's status; while the drive reports a problem it waits and
// tells it again, until the problem ends or a stop is requested.
class DvdReader : public webm::Reader {
  public:
    DvdReader(DVDFileInfo* file, HVQM4DvdStatusCallback status, const std::atomic<bool>* stop);
    ~DvdReader() override;
    DvdReader(const DvdReader&) = delete;
    DvdReader& operator=(const DvdReader&) = delete;

    webm::Status Read(std::size_t num_to_read, std::uint8_t* buffer,
                      std::uint64_t* num_actually_read) override;
    webm::Status Skip(std::uint64_t num_to_skip, std::uint64_t* num_actually_skipped) override;
    std::uint64_t Position() const override { return pos_; }
    u64 length() const { return file_->length; }

    // True while waiting for the drive.
    bool waiting_for_drive() const { return waiting_.load(std::memory_order_acquire); }

  private:
    bool fill(); // the block that holds pos_

    DVDFileInfo* file_;
    HVQM4DvdStatusCallback status_;
    const std::atomic<bool>* stop_;
    u8* block_;
    u64 block_start_ = 0, block_bytes_ = 0;
    u64 pos_ = 0;
    bool stopped_ = false;
    std::atomic<bool> waiting_{false};
};

// Reads the header, the tracks and the index up to the first cluster. HVQM4_ERR_NONE, or the
// code of the refusal with the reason in *why.
s32 read_movie_header(DvdReader& reader, MovieHeader* header, std::string* why);

// What the play pass hands on: each frame of the picture or sound track with its time.
class FrameSink {
  public:
    virtual ~FrameSink() = default;
    // A non-ok status ends the pass with it.
    virtual webm::Status on_frame(bool video, s64 time_ns, const u8* data, std::size_t size) = 0;
};

// Parses the file from its start and hands every frame of the header's tracks to the sink in
// file order. kOkCompleted at the end of the file; otherwise the status that ended the pass,
// with the reason in *why.
webm::Status play_movie_frames(DvdReader& reader, const MovieHeader& header, FrameSink& sink,
                               std::string* why);

} // namespace moviekit
