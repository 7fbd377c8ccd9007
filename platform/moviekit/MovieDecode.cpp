/*
 * Wraps libvpx and libopus so that one compressed frame goes in and plain samples come out in the
 * caller's memory. Each decoder must be opened once before use and keeps its state between calls,
 * so frames must come in stream order. A refused frame is told by the return value.
 */
#include "platform/moviekit/MovieDecode.h"

#include <opus.h>
#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>

#include <cstring>

namespace moviekit {

PictureDecoder::~PictureDecoder() {
    if (!ctx_) return;
    vpx_codec_destroy(static_cast<vpx_codec_ctx_t*>(ctx_));
    delete static_cast<vpx_codec_ctx_t*>(ctx_);
}

bool PictureDecoder::open(u32 width, u32 height) {
    auto* ctx = new vpx_codec_ctx_t{};
    vpx_codec_dec_cfg_t cfg{};
    cfg.threads = 1; // the player's own thread; the same pictures on every run
    cfg.w = width;
    cfg.h = height;
    if (vpx_codec_dec_init(ctx, vpx_codec_vp9_dx(), &cfg, 0) != VPX_CODEC_OK) {
        delete ctx;
        return false;
    }
    ctx_ = ctx;
    width_ = width;
    height_ = height;
    return true;
}

PictureDecoder::Result PictureDecoder::decode(const u8* data, std::size_t size, u8* dst) {
    auto* ctx = static_cast<vpx_codec_ctx_t*>(ctx_);
    if (!ctx || size == 0 || size > 0xFFFFFFFFu) return kRefused;
    if (vpx_codec_decode(ctx, data, unsigned(size), nullptr, 0) != VPX_CODEC_OK) return kRefused;
    vpx_codec_iter_t iter = nullptr;
    const vpx_image_t* img = vpx_codec_get_frame(ctx, &iter);
    // The frame was decoded but is not meant to be shown.
    if (!img) return kNoPicture;
    // Checked before the copy, because dst has room for the opened size and a VP9 stream can
    // change its size.
    if (img->fmt != VPX_IMG_FMT_I420 || img->d_w != width_ || img->d_h != height_)
        return kWrongSize;
    const u32 cw = width_ / 2, ch = height_ / 2;
    const u32 widths[3] = {width_, cw, cw}, heights[3] = {height_, ch, ch};
    for (int p = 0; p < 3; ++p) {
        const u8* src = img->planes[p];
        // Source rows lie stride bytes apart, while dst moves by the row width alone, which packs
        // the planes without gaps.
        for (u32 y = 0; y < heights[p]; ++y, src += img->stride[p], dst += widths[p])
            std::memcpy(dst, src, widths[p]);
    }
    return kPicture;
}

SoundDecoder::~SoundDecoder() {
    if (dec_) opus_decoder_destroy(dec_);
}

bool SoundDecoder::open(u32 channels) {
    int err = 0;
    dec_ = opus_decoder_create(48000, int(channels), &err);
    channels_ = channels;
    return dec_ && err == OPUS_OK;
}

s32 SoundDecoder::decode(const u8* data, std::size_t size, s16* pairs) {
    if (!dec_ || size == 0 || size > 0x7FFFFFFF) return -1;
    const int n = opus_decode(dec_, data, opus_int32(size), pcm_, int(kMaxFrames), 0);
    if (n < 0) return -1;
    for (int i = 0; i < n; ++i) {
        const s16 left = pcm_[i * channels_];
        // For mono, channels_ - 1 is 0 and both sides get the same sample; for stereo, i = 3 reads
        // pcm_[6] and pcm_[7].
        const s16 right = pcm_[i * channels_ + channels_ - 1];
        pairs[2 * i] = right;
        pairs[2 * i + 1] = left;
    }
    return n;
}

} // namespace moviekit
