/*
 * Compresses a movie source into VP9 and Opus packets held in memory and hands them to the WebM
 * writer. encode_movie fills in the header values, then runs the picture encoder and, when there
 * is sound, the sound encoder. Both append to the same packet list, stamped in milliseconds, so
 * all picture packets come before the sound packets. An empty result means failure.
 */
#include "content/movie_encoder.h"

#include <opus.h>
#include <vpx/vp8cx.h>
#include <vpx/vpx_encoder.h>

#include <cstring>

#include "content/webm_writer.h"

namespace content {
namespace {

// Rounds to the nearest millisecond from the picture number itself, so errors do not add up: at 30
// a second, pictures 1, 2 and 3 fall at 33, 67 and 100. fps must not be 0.
s64 picture_ms(u32 n, u32 fps) {
    return (s64(n) * 1000 + fps / 2) / fps;
}

bool encode_pictures(const movie_source& src, const movie_settings& set, webm_movie* out,
                     std::string* error) {
    vpx_codec_enc_cfg_t cfg;
    if (vpx_codec_enc_config_default(vpx_codec_vp9_cx(), &cfg, 0) != VPX_CODEC_OK) {
        *error = "no VP9 encoder";
        return false;
    }
    cfg.g_w = src.width;
    cfg.g_h = src.height;
    // One tick is one picture, so the timestamp passed to the encoder is the picture number, which
    // drain turns back into milliseconds.
    cfg.g_timebase = {1, int(src.fps)};
    cfg.g_threads = 1;
    cfg.g_lag_in_frames = 0;
    cfg.g_error_resilient = 0;
    // Constant-quality mode: cq_level below sets the quality, and the bitrate follows from the
    // content.
    cfg.rc_end_usage = VPX_Q;
    cfg.rc_min_quantizer = 0;
    cfg.rc_max_quantizer = 63;
    cfg.kf_mode = VPX_KF_AUTO;
    // Equal least and greatest distances put key frames at a fixed interval.
    cfg.kf_min_dist = set.key_interval;
    cfg.kf_max_dist = set.key_interval;
    vpx_codec_ctx_t ctx;
    if (vpx_codec_enc_init(&ctx, vpx_codec_vp9_cx(), &cfg, 0) != VPX_CODEC_OK) {
        *error = "the VP9 encoder would not start";
        return false;
    }
    vpx_codec_control(&ctx, VP8E_SET_CPUUSED, int(set.cpu_used));
    vpx_codec_control(&ctx, VP8E_SET_CQ_LEVEL, unsigned(set.cq_level));
    vpx_codec_control(&ctx, VP9E_SET_TILE_COLUMNS, 0);
    vpx_codec_control(&ctx, VP9E_SET_FRAME_PARALLEL_DECODING, 0);
    vpx_image_t img;
    vpx_img_alloc(&img, VPX_IMG_FMT_I420, src.width, src.height, 16);
    std::vector<u8> yuv(std::size_t(src.width) * src.height * 3 / 2);
    bool ok = true;
    // Collects whatever packets are ready, which may be none. The data is copied because the
    // encoder owns its buffer and may reuse it on the next call.
    auto drain = [&](u32) {
        vpx_codec_iter_t iter = nullptr;
        while (const vpx_codec_cx_pkt_t* pkt = vpx_codec_get_cx_data(&ctx, &iter)) {
            if (pkt->kind != VPX_CODEC_CX_FRAME_PKT) continue;
            webm_packet p;
            p.video = true;
            p.key = (pkt->data.frame.flags & VPX_FRAME_IS_KEY) != 0;
            p.time_ms = picture_ms(u32(pkt->data.frame.pts), src.fps);
            const u8* d = static_cast<const u8*>(pkt->data.frame.buf);
            p.data.assign(d, d + pkt->data.frame.sz);
            out->packets.push_back(std::move(p));
        }
    };
    // Runs one step past the last picture, where in stays null. A failure ends the loop but still
    // reaches the clean-up below.
    for (u32 n = 0; ok && n <= src.pictures; ++n) {
        const vpx_image_t* in = nullptr;
        if (n < src.pictures) {
            src.picture(n, yuv.data());
            const u32 cw = src.width / 2, ch = src.height / 2;
            const u32 widths[3] = {src.width, cw, cw}, heights[3] = {src.height, ch, ch};
            const u8* from = yuv.data();
            // Copies row by row, since the image's aligned stride can be wider than the tightly
            // packed source rows.
            for (int pl = 0; pl < 3; ++pl)
                for (u32 y = 0; y < heights[pl]; ++y, from += widths[pl])
                    std::memcpy(img.planes[pl] + std::size_t(y) * img.stride[pl], from, widths[pl]);
            in = &img;
        }
        // The last call flushes the encoder.
        if (vpx_codec_encode(&ctx, in, n, 1, 0, VPX_DL_REALTIME) != VPX_CODEC_OK) {
            *error = std::string("VP9 encoding failed: ") + vpx_codec_error(&ctx);
            ok = false;
        }
        drain(n);
    }
    vpx_img_free(&img);
    vpx_codec_destroy(&ctx);
    return ok;
}

bool encode_sound(const movie_source& src, const movie_settings& set, webm_movie* out,
                  std::string* error) {
    int err = 0;
    OpusEncoder* enc = opus_encoder_create(48000, 2, OPUS_APPLICATION_AUDIO, &err);
    if (!enc || err != OPUS_OK) {
        *error = "the Opus encoder would not start";
        return false;
    }
    opus_encoder_ctl(enc, OPUS_SET_BITRATE(opus_int32(set.opus_bitrate)));
    opus_encoder_ctl(enc, OPUS_SET_COMPLEXITY(10));
    // Turns variable bitrate off, so the packets follow the set bitrate whatever the sound holds.
    opus_encoder_ctl(enc, OPUS_SET_VBR(0));
    opus_int32 lookahead = 0;
    opus_encoder_ctl(enc, OPUS_GET_LOOKAHEAD(&lookahead));
    const u32 frame = 960; // 20 ms
    const std::size_t frames = src.sound.size() / 2;
    // The decoder's first lookahead samples are the encoder's delay, which the player skips
    // (pre-skip); the end is padded so that the last sound comes out, in whole packets.
    std::vector<s16> pcm(src.sound);
    // Rounds up to whole packets: 48000 frames with a lookahead of 312 make 48312, which needs 51
    // packets or 48960 frames.
    const std::size_t total = (frames + std::size_t(lookahead) + frame - 1) / frame * frame;
    pcm.resize(total * 2, 0);
    std::vector<u8> packet(4000);
    for (std::size_t at = 0, k = 0; at < total; at += frame, ++k) {
        // The position counts stereo frames, hence the doubling into the interleaved samples; the
        // length passed is per channel.
        const int n =
            opus_encode(enc, pcm.data() + at * 2, int(frame), packet.data(), int(packet.size()));
        if (n < 0) {
            *error = "Opus encoding failed";
            opus_encoder_destroy(enc);
            return false;
        }
        webm_packet p;
        p.video = false;
        p.time_ms = s64(k) * 20;
        p.data.assign(packet.begin(), packet.begin() + n);
        out->packets.push_back(std::move(p));
    }
    opus_encoder_destroy(enc);
    // OpusHead: magic, version 1, 2 channels, pre-skip, input rate, gain 0, mapping family 0.
    std::vector<u8>& h = out->opus_head;
    const char magic[] = "OpusHead";
    // Copies eight bytes, leaving out the string's terminator.
    h.assign(magic, magic + 8);
    h.push_back(1);
    h.push_back(2);
    // Fields of several bytes go in low byte first: a lookahead of 312 becomes 0x38, 0x01.
    h.push_back(u8(lookahead));
    h.push_back(u8(lookahead >> 8));
    for (int i = 0; i < 4; ++i)
        h.push_back(u8(48000u >> (8 * i)));
    h.push_back(0);
    h.push_back(0);
    h.push_back(0);
    // The same delay as the pre-skip, in nanoseconds: 312 samples make 6500000.
    out->codec_delay_ns = u64(lookahead) * 1000000000ull / 48000;
    return true;
}

} // namespace

std::vector<u8> encode_movie(const movie_source& src, const movie_settings& set,
                             std::string* error) {
    std::string why;
    webm_movie m;
    m.width = src.width;
    m.height = src.height;
    m.fps = src.fps;
    m.duration_ms = double(src.pictures) * 1000.0 / src.fps;
    // The checks run left to right, so an empty source starts no encoder and leaves why empty,
    // which selects the general message.
    if (src.width == 0 || src.height == 0 || src.pictures == 0 || !src.picture ||
        !encode_pictures(src, set, &m, &why) ||
        (!src.sound.empty() && !encode_sound(src, set, &m, &why))) {
        if (error) *error = why.empty() ? "nothing to encode" : why;
        return {};
    }
    return write_webm(m);
}

} // namespace content
