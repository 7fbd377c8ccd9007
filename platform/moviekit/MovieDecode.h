#pragma once
// The movie's decoders: VP9 pictures through libvpx, Opus sound through libopus.
#include <cstddef>

#include "platform/os/OSTypes.h"

struct OpusDecoder;

namespace moviekit {

class PictureDecoder {
  public:
    PictureDecoder() = default;
    ~PictureDecoder();
    PictureDecoder(const PictureDecoder&) = delete;
    PictureDecoder& operator=(const PictureDecoder&) = delete;

    bool open(u32 width, u32 height);
    enum Result { kPicture, kNoPicture, kRefused, kWrongSize };
    // Decodes one frame into dst, width x height x 3 / 2 bytes of planar YUV 4:2:0.
    Result decode(const u8* data, std::size_t size, u8* dst);

  private:
    void* ctx_ = nullptr; // vpx_codec_ctx_t
    u32 width_ = 0, height_ = 0;
};

class SoundDecoder {
  public:
    static constexpr u32 kMaxFrames = 5760; // 120 ms at 48 kHz, the longest Opus packet

    SoundDecoder() = default;
    ~SoundDecoder();
    SoundDecoder(const SoundDecoder&) = delete;
    SoundDecoder& operator=(const SoundDecoder&) = delete;

    bool open(u32 channels);
    // Decodes one packet into pairs {right, left} (room for kMaxFrames); the frames made, or -1.
    s32 decode(const u8* data, std::size_t size, s16* pairs);

  private:
    OpusDecoder* dec_ = nullptr;
    u32 channels_ = 0;
    s16 pcm_[kMaxFrames * 2];
};

} // namespace moviekit
