#include "platform/soundkit/SndStream.h"

#include <gtest/gtest.h>

#include <cstring>

#include "KitFixture.h"
#include "content/dsp_adpcm_encoder.h"
#include "platform/soundkit/DspAdpcm.h"

namespace {

using kittest::sine;

// A looping ADPCM channel fed the way the sound library feeds it: a ring of two halves; when
// the kit offers half a buffer, the half just played is read again from the sound (wrapping at
// its end) and handed over with sndStreamARAMUpdate.
struct Channel {
    static constexpr u32 kHalf = 14 * 200;
    static constexpr u32 kSamples = 2 * kHalf;
    content::dsp_adpcm sound;
    std::vector<u8> ring = std::vector<u8>(kSamples / 14 * 8);
    size_t read = 0;   // next byte of the sound to read
    int next_half = 0; // the half refilled next
    SND_STREAMID id = SND_ID_ERROR;
    u32 refills = 0;
    bool late = false; // stop refilling (a disc that does not answer)

    void fill(int half) {
        u8* to = ring.data() + half * (kHalf / 14 * 8);
        for (size_t n = 0; n < kHalf / 14 * 8; ++n) {
            to[n] = sound.frames[read];
            read = (read + 1) % sound.frames.size();
        }
        sndStreamARAMUpdate(id, half * kHalf, kHalf, 0, 0);
    }
    static u32 callback(void*, u32 length1, void*, u32 length2, void* user) {
        auto* c = static_cast<Channel*>(user);
        if (length1 + length2 < kHalf) return 0;
        if (!c->late) c->fill(c->next_half);
        c->next_half ^= 1;
        ++c->refills;
        return kHalf;
    }
};

class SndStream : public kittest::KitFixture {};

TEST_F(SndStream, LoopingStereoAdpcmPlaysWithoutAGapAcrossHalves) {
    Channel ch[2];
    // 1.05 s of sound: not a whole number of halves, so wraps fall inside halves.
    const std::vector<s16> left = sine(14 * 3600, 80, 12000);
    const std::vector<s16> right = sine(14 * 3600, 60, 9000, 1.0);
    const std::vector<s16>* src[2] = {&left, &right};
    for (int c = 0; c < 2; ++c) {
        ch[c].sound = content::dsp_adpcm_encode(src[c]->data(), u32(src[c]->size()));
        SND_ADPCMSTREAM_INFO info;
        std::memcpy(info.coef, ch[c].sound.coefs, sizeof info.coef);
        ch[c].id =
            sndStreamAllocEx(255, ch[c].ring.data(), Channel::kSamples, 48000, 127, c ? 127 : 0, 63,
                             127, 0, 0, 0x30001, Channel::callback, &ch[c], nullptr);
        ASSERT_NE(ch[c].id, SND_ID_ERROR);
        EXPECT_TRUE(sndStreamADPCMParameter(ch[c].id, &info));
        ch[c].fill(0);
        ch[c].fill(1);
        EXPECT_TRUE(sndStreamMixParameterEx(ch[c].id, 127, c ? 127 : 0, 63, 127, 0));
        EXPECT_TRUE(sndStreamFrq(ch[c].id, 48000));
    }
    // Created inactive: nothing plays yet.
    EXPECT_EQ(kittest::rms(pull(480), 0), 0.0);
    for (Channel& c : ch)
        EXPECT_TRUE(sndStreamActivate(c.id));

    // What the channels must sound like: their sounds decoded round and round, the history
    // running on across each wrap, as one decoder hears it.
    const u32 frames = 3 * 48000;
    std::vector<s16> expect[2];
    for (int c = 0; c < 2; ++c) {
        const content::dsp_adpcm& s = ch[c].sound;
        DspAdpcmHistory h;
        s16 f[14];
        for (size_t at = 0; expect[c].size() < frames + 4800; at = (at + 8) % s.frames.size()) {
            dsp_adpcm_decode_frame(s.frames.data() + at, s.coefs, &h, f);
            expect[c].insert(expect[c].end(), f, f + 14);
        }
    }
    const std::vector<s16> out = pull(frames);
    for (u32 i = 0; i < frames; ++i) {
        ASSERT_EQ(out[2 * i], expect[0][i]) << "left, frame " << i;
        ASSERT_EQ(out[2 * i + 1], expect[1][i]) << "right, frame " << i;
    }
    EXPECT_GE(ch[0].refills, frames / Channel::kHalf - 1);

    // Held, both are silent and offer nothing; let go, they go on exactly where they were.
    const u32 refills = ch[0].refills;
    for (Channel& c : ch)
        EXPECT_TRUE(sndStreamHold(c.id, TRUE));
    EXPECT_EQ(kittest::rms(pull(4800), 0), 0.0);
    EXPECT_EQ(ch[0].refills, refills);
    for (Channel& c : ch)
        EXPECT_TRUE(sndStreamHold(c.id, FALSE));
    const std::vector<s16> after = pull(4800);
    for (u32 i = 0; i < 4800; ++i) {
        ASSERT_EQ(after[2 * i], expect[0][frames + i]) << "left, frame " << i << " after the hold";
        ASSERT_EQ(after[2 * i + 1], expect[1][frames + i]) << "right, frame " << i;
    }

    // A refill that does not come: the half plays again unchanged, no silence, no crash.
    ch[0].late = true;
    const std::vector<s16> late = pull(2 * Channel::kSamples);
    EXPECT_GT(kittest::rms(late, 0), 1000.0);

    sndStreamDeactivate(ch[0].id);
    pull(240);
    EXPECT_EQ(kittest::rms(pull(480), 0), 0.0);
    EXPECT_GT(kittest::rms(pull(480), 1), 1000.0);
    for (Channel& c : ch)
        sndStreamFree(c.id);
    EXPECT_FALSE(sndStreamActivate(ch[0].id)) << "a freed stream's id is gone";
}

// The movie player's kind: 16-bit samples, active at once, refreshed by its own updates.
TEST_F(SndStream, Pcm16StreamPlaysAtItsRateAndOffersThePlayPosition) {
    static std::vector<s16> ring(7680);
    const std::vector<s16> tone = sine(7680, 48, 10000); // 1 kHz at 48 kHz, whole periods
    ring = tone;
    struct Log {
        u64 offered = 0;
        u32 calls = 0;
    } log;
    auto cb = [](void* b1, u32 l1, void* b2, u32 l2, void* user) -> u32 {
        auto* lg = static_cast<Log*>(user);
        EXPECT_TRUE(b1 >= ring.data() && b1 < ring.data() + ring.size());
        EXPECT_EQ(b2, ring.data());
        lg->offered += l1 + l2;
        ++lg->calls;
        return l1 + l2;
    };
    const SND_STREAMID id = sndStreamAllocEx(255, ring.data(), 7680, 24000, 127, 0, 0, 0, 0, 0,
                                             0x20000, cb, &log, nullptr);
    ASSERT_NE(id, SND_ID_ERROR);
    // Nothing is heard until the owner updates the kit's copy.
    EXPECT_EQ(kittest::rms(pull(480), 0), 0.0);
    EXPECT_TRUE(sndStreamARAMUpdate(id, 0, 7680, 0, 0));
    EXPECT_FALSE(sndStreamARAMUpdate(id, 7000, 960, 0, 0)) << "past the end of the buffer";
    pull(480);
    const std::vector<s16> out = pull(48000);
    EXPECT_NEAR(kittest::frequency(out, 0, 48000), 500, 2); // 24 kHz played at 48 kHz
    // Every sample played is offered once, at the kit's pace: 24480 samples at 24 kHz, the
    // last call at 24480 (480 before a multiple of the serving period).
    EXPECT_EQ(log.offered, 24480u);
    EXPECT_EQ(log.calls, (24480 + SND_STREAM_SERVE_SAMPLES / 2) / SND_STREAM_SERVE_SAMPLES);
    sndStreamFree(id);
}

// The movie player's feed: each call refills the 960-sample block whose start lies nearest the
// play position (the end of the spans) from a ring of decoded sound, whatever it returns (7200
// refills the block at 0, 480 the block at 960). Played at the kit's pace, the sound comes out
// whole: no block lost, none played twice.
struct Feed {
    static constexpr u32 kSamples = 7680, kBlock = 960;
    std::vector<s16> buffer = std::vector<s16>(kSamples);
    u32 produced = 0; // samples of the sound handed to the stream so far
    u32 returns = 0;  // 0: nothing; 1: all offered; 2: one block
    SND_STREAMID id = SND_ID_ERROR;
    static s16 sound(u32 n) { return s16(int(n * 37 % 20011) - 10000); }
    static u32 callback(void* b1, u32 l1, void* b2, u32 l2, void* user) {
        auto* f = static_cast<Feed*>(user);
        const u32 p = l2 ? u32(static_cast<s16*>(b2) - f->buffer.data()) + l2
                         : u32(static_cast<s16*>(b1) - f->buffer.data()) + l1;
        u32 block = (p + kBlock / 2) / kBlock * kBlock;
        if (block >= kSamples) block -= kSamples;
        for (u32 i = 0; i < kBlock; ++i)
            f->buffer[block + i] = sound(f->produced++);
        sndStreamARAMUpdate(f->id, block, kBlock, 0, 0);
        return f->returns == 0 ? 0 : f->returns == 1 ? l1 + l2 : kBlock;
    }
};

TEST_F(SndStream, AMovieFeedRefillingOneBlockPerCallPlaysEverySampleOnce) {
    for (u32 returns = 0; returns < 3; ++returns) {
        SCOPED_TRACE(returns);
        Feed feed;
        feed.returns = returns;
        feed.id = sndStreamAllocEx(255, feed.buffer.data(), Feed::kSamples, 48000, 127, 0, 0, 0, 0,
                                   0, 0x20000, Feed::callback, &feed, nullptr);
        ASSERT_NE(feed.id, SND_ID_ERROR);
        const u32 frames = 2 * 48000;
        const std::vector<s16> out = pull(frames);
        // The first block is the cleared buffer; the sound follows from the second on.
        for (u32 i = 0; i < Feed::kBlock; ++i)
            ASSERT_EQ(out[2 * i], 0) << "frame " << i;
        for (u32 i = Feed::kBlock; i < frames; ++i)
            ASSERT_EQ(out[2 * i], Feed::sound(i - Feed::kBlock)) << "frame " << i;
        EXPECT_NEAR(double(feed.produced), frames, Feed::kBlock);
        sndStreamFree(feed.id);
    }
}

TEST_F(SndStream, BadStreamsAreRefused) {
    std::vector<u8> buffer(41152);
    auto cb = [](void*, u32, void*, u32, void*) -> u32 { return 0; };
    EXPECT_EQ(sndStreamAllocEx(255, nullptr, 72016, 48000, 127, 63, 63, 0, 0, 0, 0x30001, cb,
                               nullptr, nullptr),
              SND_ID_ERROR);
    EXPECT_EQ(sndStreamAllocEx(255, buffer.data(), 72017, 48000, 127, 63, 63, 0, 0, 0, 0x30001, cb,
                               nullptr, nullptr),
              SND_ID_ERROR)
        << "ADPCM streams hold whole frames";
    EXPECT_EQ(sndStreamAllocEx(255, buffer.data(), 72016, 0, 127, 63, 63, 0, 0, 0, 0x30001, cb,
                               nullptr, nullptr),
              SND_ID_ERROR);
    std::vector<SND_STREAMID> ids;
    for (u32 i = 0; i < SND_MAX_STREAMS; ++i) {
        ids.push_back(sndStreamAllocEx(255, buffer.data(), 72016, 48000, 127, 63, 63, 0, 0, 0,
                                       0x30001, cb, nullptr, nullptr));
        ASSERT_NE(ids.back(), SND_ID_ERROR);
    }
    EXPECT_EQ(sndStreamAllocEx(255, buffer.data(), 72016, 48000, 127, 63, 63, 0, 0, 0, 0x30001, cb,
                               nullptr, nullptr),
              SND_ID_ERROR);
    EXPECT_FALSE(sndStreamARAMUpdate(ids[0], 7, 14, 0, 0)) << "not on a frame";
    EXPECT_TRUE(sndStreamARAMUpdate(ids[0], 0, 36008, 36008, 36008));
    for (SND_STREAMID id : ids)
        sndStreamFree(id);
}

} // namespace
