// Streamed audio: the stream manager over a stream file made by the writer, with the file
// library's asynchronous reads completing when the test says so, on the capture back end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <tuple>
#include <memory>
#include <string>
#include <vector>

#include "BankFixture.h"
#include "content/dsp_adpcm_encoder.h"
#include "content/stream_writer.h"
#include "platform/soundkit/DspAdpcm.h"
#include "platform/audio/AudioOut.h"
#include "platform/dvd/DvdDrive.h"
#include "sound/vorqMusyXStream.h"

namespace {

using namespace vorqtest;
using content::bank_event;

constexpr u32 kOut = 48000; // the capture's rate

std::vector<s16> sine(u32 samples, double hz, u32 rate, double amp = 9000) {
    std::vector<s16> v(samples);
    for (u32 i = 0; i < samples; ++i)
        v[i] = s16(amp * std::sin(2 * M_PI * hz * i / rate));
    return v;
}

// The file library's asynchronous calls, completed on command.
struct FakeCommand {
    tazkFileCommand cmd{}; // first: the library's pointer is this record's
    bool read = false, done = false, cancelled = false, freed = false;
    tazkFile* file = nullptr;
    u32 offset = 0;
    void* dest = nullptr;
    u32 bytes = 0;
    tazkCallback callback = nullptr;
    std::uintptr_t argument = 0;
};

struct FakeFiles {
    std::vector<std::unique_ptr<FakeCommand>> commands;
    std::vector<u8> data; // the stream file
    std::vector<std::pair<tazkFile*, u32>> positions;
    std::vector<u32> readOffsets; // file offsets of the reads served, in order
    bool refuse = false;          // the 16 commands are taken
    bool instantSeeks = false;    // every other seek is served, and calls back, before it is handed back
    u32 seeks = 0;
    s32 failRead = -1;            // this read (0 the first) delivers nothing
    u32 reads = 0;

    u32& position(tazkFile* f) {
        for (auto& p : positions)
            if (p.first == f) return p.second;
        positions.push_back({f, 0});
        return positions.back().second;
    }
    tazkFileCommand* add(FakeCommand c) {
        if (refuse) return nullptr;
        commands.push_back(std::make_unique<FakeCommand>(c));
        return &commands.back()->cmd;
    }
    // Completes the commands queued (and those their completions queue), oldest first.
    void complete() {
        for (size_t i = 0; i < commands.size(); ++i) {
            FakeCommand& c = *commands[i];
            if (c.done || c.cancelled || c.freed) continue;
            c.done = true;
            c.cmd.flags |= TAZK_CMD_DONE;
            u32& pos = position(c.file);
            if (!c.read) {
                pos = c.offset;
                if (c.callback) c.callback(0, c.argument);
                continue;
            }
            u32 n = pos < data.size() ? std::min<u32>(c.bytes, u32(data.size()) - pos) : 0;
            if (s32(reads++) == failRead) n = 0;
            std::memcpy(c.dest, data.data() + pos, n);
            readOffsets.push_back(pos);
            pos += n;
            c.callback(n, c.argument);
        }
    }
    u32 live() const {
        u32 n = 0;
        for (auto& c : commands)
            n += !c->freed;
        return n;
    }
};

FakeFiles* g_fake = nullptr;

FakeCommand* of(tazkFileCommand* c) {
    return reinterpret_cast<FakeCommand*>(c);
}

tazkFileCommand* fake_read(void* dest, u32 size, u32 count, tazkFile* file, s32, tazkCallback cb,
                           std::uintptr_t arg) {
    FakeCommand c;
    c.read = true;
    c.file = file;
    c.dest = dest;
    c.bytes = size * count;
    c.callback = cb;
    c.argument = arg;
    return g_fake->add(c);
}
tazkFileCommand* fake_seek(tazkFile* file, s32 offset, s32, s32, tazkCallback cb,
                           std::uintptr_t arg) {
    FakeCommand c;
    c.file = file;
    c.offset = u32(offset);
    c.callback = cb;
    c.argument = arg;
    tazkFileCommand* t = g_fake->add(c);
    if (t && g_fake->instantSeeks && g_fake->seeks++ % 2 == 0) {
        of(t)->done = true;
        t->flags |= TAZK_CMD_DONE;
        g_fake->position(file) = u32(offset);
        if (cb) cb(0, arg);
    }
    return t;
}
void fake_cancel(tazkFileCommand* c) {
    of(c)->cancelled = true;
}
void fake_free(tazkFileCommand* c) {
    of(c)->freed = true;
}

// One stream of the test's stream file.
struct Fixture {
    std::vector<s16> left, right;
    u32 rate;
    bool looping;
};

class StreamTest : public BankTest {
  protected:
    void SetUp() override {
        BankTest::SetUp();
        saved_ = g_SysCalls;
        g_fake = &fake;
    }
    void TearDown() override {
        vorqStopAll(msi);
        for (const vorqStreamSlot& s : gVorqStreams.slots)
            EXPECT_EQ(s.state, VORQ_STREAM_FREE);
        EXPECT_EQ(fake.live(), 0u) << "every command was freed";
        g_SysCalls = saved_;
        g_fake = nullptr;
        BankTest::TearDown();
    }

    // Writes the stream file and a bank whose entry i plays stream i once its event is due, with
    // the loop count, then ends `end_ms` later; restarts the streams on the fake file library.
    void make(const std::vector<Fixture>& fixtures, const std::vector<s32>& loops,
              u32 end_ms = 600000, u32 start_ms = 0, bool fake_reads = true) {
        content::bank_desc d;
        std::vector<u8> file(64, 0);
        for (size_t i = 0; i < fixtures.size(); ++i) {
            const Fixture& f = fixtures[i];
            const content::stream_offsets o =
                content::append_stream(file, f.left, f.right, f.rate, f.looping);
            d.streams.push_back({o.flags, "tune_" + std::to_string(i), o.offset1, o.offset2});
            d.samples.push_back({VORQ_SAMPLE_STREAMED, u32(i), 0});
            bank_event start = ev(1, u16(i), start_ms);
            start.value1 = u32(loops[i]);
            d.entry_map.push_back(s16(i));
            d.programs.push_back({start, ev(7, 0, end_ms)});
        }
        if (patch) patch(file, d);
        write("m", content::write_bank(d));
        if (no_stream_file)
            std::filesystem::remove(disc.root() / "sndsgc/CombinedADP.cmb");
        else
            write_file("sndsgc/CombinedADP.cmb", file);
        fake.data = file;
        restart(fake_reads);
        streams = load("/sndsgc/m.msb");
        ASSERT_NE(streams, nullptr);
    }
    // Damage done to the stream file or the bank before they are written.
    void (*patch)(std::vector<u8>& file, content::bank_desc& d) = nullptr;
    bool no_stream_file = false;

    void restart(bool fake_reads) {
        vorqStreamUnInit();
        if (fake_reads) {
            g_SysCalls.readAsync = fake_read;
            g_SysCalls.seekAsync = fake_seek;
            g_SysCalls.cancelQ = fake_cancel;
            g_SysCalls.freeQ = fake_free;
        }
        testing::internal::CaptureStderr();
        vorqStreamInit();
        stream_messages = testing::internal::GetCapturedStderr();
    }

    vorqSound* play(s32 number, f32 volume = 1.0f) {
        return vorqSoundFromHandle(vorqBankPlayVol(streams, number, -1, 1, 0, volume));
    }

    // One field: the library ticks, the reads complete, the kit plays the field.
    void step(bool complete = true) {
        OSClockAdvance(kField);
        vorqTick();
        if (complete) fake.complete();
        out.assign(2 * kFieldFrames, 0);
        audio::capture_pull(kFieldFrames, out.data());
    }
    double level() const {
        double sum = 0;
        for (s16 v : out)
            sum += std::abs(v);
        return sum / double(out.size());
    }

    static u32 slots_in_use() {
        u32 n = 0;
        for (const vorqStreamSlot& s : gVorqStreams.slots)
            n += s.state != VORQ_STREAM_FREE;
        return n;
    }
    static u32 channels_in_use() {
        u32 n = 0;
        for (const vorqStreamChannel& c : gVorqStreams.channels)
            n += (c.flags & VORQ_CHANNEL_IN_USE) != 0;
        return n;
    }
    static u32 files_taken() {
        u32 n = 0;
        for (const vorqStreamFileEntry& f : gVorqStreams.files)
            n += f.file && !f.free;
        return n;
    }
    static const vorqStreamSlot* slot_of(const vorqSound* ms) {
        for (const vorqStreamSlot& s : gVorqStreams.slots)
            if (s.state != VORQ_STREAM_FREE && s.playback && s.playback->sound == ms) return &s;
        return nullptr;
    }
    static vorqStreamChannel& first_channel(const vorqStreamSlot* s) {
        return gVorqStreams.channels[s->channel[0]];
    }

    FakeFiles fake;
    vorqBank* streams = nullptr;
    std::vector<s16> out;
    std::string stream_messages;

  private:
    quibSysCallTable saved_{};
};

const Fixture kMono48{sine(96000, 440, 48000), {}, 48000, false};                 // 2 s
const Fixture kStereo32{sine(41600, 400, 32000), sine(41600, 600, 32000), 32000, true}; // 1.3 s
const Fixture kShort48{sine(14400, 500, 48000), {}, 48000, false};                // 0.3 s
const Fixture kLong48{sine(192000, 330, 48000), {}, 48000, false};                // 4 s
const Fixture kLoop48{sine(48000, 375, 48000), {}, 48000, true};                  // 1 s

TEST_F(StreamTest, AStereoStreamTakesTwoChannelsAndTwoFilesAndAFourthFindsNoChannel) {
    make({kStereo32, kMono48}, {-1, 0});
    std::vector<vorqSound*> sounds;
    for (int i = 0; i < 3; ++i) {
        sounds.push_back(play(0));
        ASSERT_NE(sounds.back(), nullptr);
        EXPECT_EQ(channels_in_use(), 2u * (i + 1));
        EXPECT_EQ(files_taken(), 2u * (i + 1));
    }
    {
        const vorqStreamSlot* s = slot_of(sounds[0]);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->channels, 2);
        EXPECT_EQ(gVorqStreams.channels[s->channel[0]].pan, 0);
        EXPECT_EQ(gVorqStreams.channels[s->channel[1]].pan, 127);
        EXPECT_EQ(s->priority, 10);
    }
    vorqSound* fourth = play(0);
    ASSERT_NE(fourth, nullptr);
    EXPECT_EQ(slot_of(fourth), nullptr);
    EXPECT_EQ(channels_in_use(), 6u) << "the fourth took nothing";
    EXPECT_EQ(slots_in_use(), 3u);
    // A mono stream still fits in the seventh channel, centred.
    vorqSound* mono = play(1);
    ASSERT_NE(slot_of(mono), nullptr);
    EXPECT_EQ(first_channel(slot_of(mono)).pan, 63);
    EXPECT_EQ(files_taken(), 7u);
    for (int f = 0; f < 30; ++f)
        step();
    const vorqStreamSlot* s = slot_of(sounds[0]);
    EXPECT_EQ(s->state, VORQ_STREAM_PLAYING);
    EXPECT_GT(level(), 500);
    // A new pan moves a mono stream; a stereo one keeps its hard left and right.
    vorqStreamSetPan(s->playback, 20);
    vorqStreamSetPan(slot_of(mono)->playback, 20);
    EXPECT_EQ(snd::find_stream(gVorqStreams.channels[s->channel[0]].stream)->pan, 0);
    EXPECT_EQ(snd::find_stream(gVorqStreams.channels[s->channel[1]].stream)->pan, 127);
    EXPECT_EQ(first_channel(slot_of(mono)).pan, 20);
}

TEST_F(StreamTest, AStreamShorterThanHalfABufferPlaysOnceAndEndsAtItsDuration) {
    make({kShort48}, {0});
    vorqSound* ms = play(0);
    ASSERT_NE(slot_of(ms), nullptr);
    int ended = -1, last_heard = -1;
    for (int f = 0; f < 90 && ended < 0; ++f) {
        step();
        if (level() > 100) last_heard = f;
        if (!slot_of(ms)) ended = f;
    }
    // 300 ms is 18 fields; the reads take a field or two before the stream starts.
    EXPECT_GE(ended, 18);
    EXPECT_LE(ended, 22);
    EXPECT_GE(last_heard, 16);
    EXPECT_EQ(channels_in_use(), 0u);
    EXPECT_EQ(files_taken(), 0u);
}

// Wraps without end are counted where the read position goes back towards the data's start.
TEST_F(StreamTest, LoopWithoutEndNeverEndsAndLoopTwoPlaysThreePasses) {
    make({kLoop48, kLoop48}, {-1, 2});
    vorqSound* forever = play(0);
    vorqSound* twice = play(1);
    const vorqStreamSlot* s0 = slot_of(forever);
    const vorqStreamSlot* s1 = slot_of(twice);
    ASSERT_TRUE(s0 && s1);
    u32 pos0 = 0, wraps0 = 0;
    s32 loops_left = 2;
    int twice_ended = -1;
    for (int f = 0; f < 60 * 11; ++f) {
        step();
        const vorqStreamChannel& c0 = first_channel(s0);
        if (c0.readPos < pos0) ++wraps0;
        pos0 = c0.readPos;
        EXPECT_FALSE(s0->flags & VORQ_STREAM_DATA_END);
        if (twice_ended < 0) {
            if (!slot_of(twice)) {
                twice_ended = f;
            } else {
                loops_left = first_channel(s1).loopCount;
            }
        }
    }
    EXPECT_GE(wraps0, 10u);
    EXPECT_EQ(loops_left, 0) << "it wrapped twice";
    // Three passes of 47,992 samples (1 s): 180 fields, plus the start's reads.
    EXPECT_GE(twice_ended, 179);
    EXPECT_LE(twice_ended, 184);
}

// The library serves a seek at once when its queue is empty, and queues it behind other reads
// otherwise: the stream must free both kinds, or a long piece of music uses up the library's
// commands.
TEST_F(StreamTest, ASeekServedAtOnceIsFreedAndTheMusicGoesOn) {
    make({kLoop48}, {-1});
    fake.instantSeeks = true;
    const vorqStreamSlot* s = slot_of(play(0));
    ASSERT_NE(s, nullptr);
    u32 wraps = 0, pos = 0, most_live = 0;
    for (int f = 0; f < 60 * 6; ++f) {
        step();
        const vorqStreamChannel& c = first_channel(s);
        wraps += c.readPos < pos;
        pos = c.readPos;
        most_live = std::max(most_live, fake.live());
    }
    EXPECT_GE(wraps, 5u);
    EXPECT_LE(most_live, 4u) << "commands in use at once";
    EXPECT_EQ(gVorqStreams.refusedCommands, 0u);
}

TEST_F(StreamTest, TheSoundsVolumeMixesTheStreamSeventeenLower) {
    make({kMono48}, {0});
    struct Case {
        f32 volume;
        u8 kit;
    };
    for (const Case c : {Case{10.0f / 127, 0}, Case{1.0f, 110}}) {
        vorqSound* ms = play(0, c.volume);
        for (int f = 0; f < 4; ++f)
            step();
        const vorqStreamSlot* s = slot_of(ms);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->state, VORQ_STREAM_PLAYING);
        EXPECT_EQ(snd::find_stream(first_channel(s).stream)->volume, c.kit) << c.volume;
        vorqStopAll(msi);
    }
}

// A refill that is not in when its half is due holds the stream, silent, where it is; once the
// read is in, it goes on from there: nothing is replayed, skipped or lost.
TEST_F(StreamTest, ALateRefillHoldsTheStreamUntilItIsInAndNothingIsLost) {
    make({kLong48}, {0});
    vorqSound* ms = play(0);
    int heard = 0; // fields with the tone in them
    for (int f = 0; f < 4; ++f) {
        step();
        heard += level() > 100;
    }
    const vorqStreamSlot* s = slot_of(ms);
    ASSERT_EQ(s->state, VORQ_STREAM_PLAYING);
    // The reads stall for two and a half seconds.
    int silent = 0;
    for (int f = 0; f < 150; ++f) {
        step(false);
        silent += level() < 1;
        heard += level() > 100;
    }
    EXPECT_TRUE(first_channel(s).flags & VORQ_CHANNEL_LATE);
    EXPECT_TRUE(s->flags & VORQ_STREAM_HELD);
    EXPECT_TRUE(snd::find_stream(first_channel(s).stream)->held);
    EXPECT_EQ(gVorqStreams.lateRefills, 1u);
    EXPECT_GE(silent, 55) << "held from about 1.5 s, when the stalled half was due";
    step();
    step();
    heard += 2;
    EXPECT_FALSE(s->flags & VORQ_STREAM_HELD);
    EXPECT_GT(level(), 500);
    for (int f = 0; f < 400 && slot_of(ms); ++f) {
        step();
        heard += level() > 100;
    }
    EXPECT_EQ(slot_of(ms), nullptr);
    // Reads went on from where the last ended, and the 4 s were all heard.
    const u32 data = streams->streams[0].offset1 + VORQ_STREAM_HEADER_BYTES;
    ASSERT_EQ(fake.readOffsets.size(), 7u) << "the header and the data's six parts";
    for (size_t i = 1; i < fake.readOffsets.size(); ++i)
        EXPECT_EQ(fake.readOffsets[i], data + (i - 1) * VORQ_STREAM_HALF_BYTES) << "read " << i;
    EXPECT_NEAR(heard, 240, 4);
}

TEST_F(StreamTest, APreloadFillsAndWaitsThenPlaysWhenItsEventComes) {
    make({kMono48}, {0}, 600000, 1000);
    vorqSound* ms = play(0);
    ASSERT_NE(ms, nullptr);
    for (int f = 0; f < 5; ++f)
        step();
    const vorqStreamSlot* s = slot_of(ms);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->state, VORQ_STREAM_PRELOADED);
    EXPECT_TRUE(s->playback->flags & VORQ_PLAYBACK_WAITING);
    EXPECT_LT(level(), 1);
    for (int f = 0; f < 60; ++f)
        step();
    EXPECT_EQ(s->state, VORQ_STREAM_PLAYING);
    EXPECT_FALSE(s->playback->flags & VORQ_PLAYBACK_WAITING);
    EXPECT_GT(level(), 500);
}

void put32(std::vector<u8>& b, size_t at, u32 v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = u8(v >> (24 - 8 * i));
}

struct Failure {
    const char* name;
    void (*patch)(std::vector<u8>& file, content::bank_desc& d);
    bool refuse;   // the file library has no command free
    s32 failRead;  // this read delivers nothing
    bool missing;  // no stream file on the disc
};

const Failure kFailures[] = {
    {"the header read fails", nullptr, false, 0, false},
    {"a data read fails", nullptr, false, 1, false},
    {"rate 0",
     [](std::vector<u8>& f, content::bank_desc& d) { put32(f, d.streams[0].offset1 + 8, 0); },
     false, -1, false},
    {"rate 96000",
     [](std::vector<u8>& f, content::bank_desc& d) { put32(f, d.streams[0].offset1 + 8, 96000); },
     false, -1, false},
    {"data past the file's end",
     [](std::vector<u8>& f, content::bank_desc& d) {
         put32(f, d.streams[0].offset1 + 4, 2 * u32(f.size()));
     },
     false, -1, false},
    {"three channels", [](std::vector<u8>&, content::bank_desc& d) { d.streams[0].flags = 3 << 1; },
     false, -1, false},
    {"no channel count", [](std::vector<u8>&, content::bank_desc& d) { d.streams[0].flags = 0; },
     false, -1, false},
    {"an offset past the file's end",
     [](std::vector<u8>& f, content::bank_desc& d) { d.streams[0].offset2 = u32(f.size()) + 32; },
     false, -1, false},
    {"no command free", nullptr, true, -1, false},
    {"no stream file", nullptr, false, -1, true},
};

// Each failure ends the sound (its program ends 100 ms after the start unless a waiting stream
// freezes it) and gives back its slot, channels, files and commands.
TEST_F(StreamTest, EveryFailureEndsItsSoundAndFreesWhatItTook) {
    for (const Failure& c : kFailures) {
        SCOPED_TRACE(c.name);
        patch = c.patch;
        no_stream_file = c.missing;
        make({kStereo32}, {-1}, 100);
        fake.refuse = c.refuse;
        fake.failRead = c.failRead;
        fake.reads = 0;
        testing::internal::CaptureStderr();
        const vorqSoundHandle h = vorqBankPlayVol(streams, 0, -1, 1, 0, 1.0f);
        EXPECT_NE(h, vorqSoundHandle(0));
        for (int f = 0; f < 12; ++f)
            step();
        const std::string messages = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(vorqSoundIsValid(h));
        EXPECT_EQ(slots_in_use(), 0u);
        EXPECT_EQ(channels_in_use(), 0u);
        EXPECT_EQ(files_taken(), 0u);
        EXPECT_EQ(playbacks_in_use(msi), 0u);
        EXPECT_EQ(fake.live(), 0u);
        if (c.missing) {
            EXPECT_EQ(stream_messages,
                      "VorqStream: cannot open /sndsgc/CombinedADP.cmb; no stream will play\n");
            EXPECT_EQ(messages, "") << "reported once, at start-up";
        }
        if (c.refuse) {
            EXPECT_GE(gVorqStreams.refusedCommands, 1u);
        }
        fake.refuse = false;
        unload(streams);
    }
}

// The capture is compared with the decoded source played round: the stream may add no step
// larger than the source's own (its loop's junction included), and no quiet stretch.
TEST_F(StreamTest, ALoopingStereoStreamWrapsThreeTimesWithoutAGapOrAClick) {
    const Fixture loop{sine(40320, 400, 32000), sine(40320, 500, 32000), 32000, true};
    make({loop}, {-1});
    vorqSound* ms = play(0);
    const vorqStreamSlot* s = slot_of(ms);
    ASSERT_NE(s, nullptr);
    std::vector<s16> left, right;
    u32 pos = 0, wraps = 0;
    for (int f = 0; f < 60 * 5; ++f) {
        step();
        const u32 now = first_channel(s).readPos;
        wraps += now < pos;
        pos = now;
        if (f < 6) continue; // the start's reads
        for (u32 i = 0; i < kFieldFrames; ++i) {
            left.push_back(out[2 * i]);
            right.push_back(out[2 * i + 1]);
        }
    }
    EXPECT_GE(wraps, 3u);
    for (const auto& [name, side, pcm] :
         {std::tuple{"left", &left, &loop.left}, std::tuple{"right", &right, &loop.right}}) {
        SCOPED_TRACE(name);
        const content::dsp_adpcm e = content::dsp_adpcm_encode(pcm->data(), 40320, true);
        std::vector<s16> src(2 * 40320);
        DspAdpcmHistory h;
        for (u32 pass = 0; pass < 2; ++pass) // the second pass starts from the first's history
            for (u32 f = 0; f < 40320 / 14; ++f)
                dsp_adpcm_decode_frame(&e.frames[f * 8], e.coefs, &h, &src[pass * 40320 + f * 14]);
        s32 src_peak = 0, src_step = 0;
        for (size_t i = 1; i < src.size(); ++i) {
            src_peak = std::max<s32>(src_peak, std::abs(src[i]));
            src_step = std::max<s32>(src_step, std::abs(src[i] - src[i - 1]));
        }
        const std::vector<s16>& v = *side;
        s32 peak = 0, worst = 0;
        for (size_t i = 1; i < v.size(); ++i) {
            peak = std::max<s32>(peak, std::abs(v[i]));
            worst = std::max<s32>(worst, std::abs(v[i] - v[i - 1]));
        }
        ASSERT_GT(peak, 3000);
        EXPECT_LE(worst, src_step * double(peak) / src_peak * 1.1 + 32);
        for (size_t at = 0; at + 480 <= v.size(); at += 480) {
            s32 top = 0;
            for (size_t i = at; i < at + 480; ++i)
                top = std::max<s32>(top, std::abs(v[i]));
            ASSERT_GT(top, peak * 9 / 10) << "a gap at " << at * 1000 / kOut << " ms";
        }
    }
}

// On the real file library: a long section read competes with the refills, and the drive
// reports an error for two seconds in the middle of 30 s of play.
TEST_F(StreamTest, MusicKeepsPlayingBesideALargeLoadAndAcrossADiscError) {
    make({kLoop48}, {-1}, 600000, 0, false);
    std::vector<u8> art(24u << 20, 0x5A);
    write_file("art/big.sec", art);
    tazkFile* big = tazkOpen("/art/big.sec", "rb");
    ASSERT_NE(big, nullptr);
    std::vector<u8> dest(art.size());
    vorqSound* ms = play(0);
    ASSERT_NE(ms, nullptr);
    tazkFileCommand* load = nullptr;
    std::vector<double> per_second;
    double sum = 0;
    u32 late_outside = 0;
    const int error_from = 60 * 12, error_to = 60 * 14;
    for (int f = 0; f < 60 * 30; ++f) {
        if (f == 60 * 5)
            load = tazkReadAsync(dest.data(), 1, u32(dest.size()), big, TAZK_PRIORITY_SOUND,
                                 nullptr, 0);
        if (f == error_from) dvd_test_set_drive_status(DVD_STATE_COVER_OPEN);
        if (f == error_to) dvd_test_set_drive_status(DVD_STATE_END);
        const u32 late = gVorqStreams.lateRefills;
        OSClockAdvance(kField);
        tazkTick();
        vorqTick();
        out.assign(2 * kFieldFrames, 0);
        audio::capture_pull(kFieldFrames, out.data());
        const bool in_error = f >= error_from && f < error_to + 60;
        if (!in_error) late_outside += gVorqStreams.lateRefills - late;
        if (f >= error_from + 2 && f < error_to) {
            EXPECT_LT(level(), 1) << "silent during the error, field " << f;
        }
        sum += level();
        if (f % 60 == 59) {
            per_second.push_back(sum / 60);
            sum = 0;
        }
    }
    ASSERT_NE(load, nullptr);
    EXPECT_TRUE(tazkCheckQ(load)) << "the load finished";
    tazkFreeQ(load);
    tazkClose(big);
    EXPECT_EQ(late_outside, 0u);
    EXPECT_NE(slot_of(ms), nullptr) << "the music goes on after the error";
    const double steady = per_second[3];
    ASSERT_GT(steady, 1000);
    for (size_t sec = 1; sec < per_second.size(); ++sec) {
        if (sec >= 12 && sec <= 14) continue; // the error's seconds
        EXPECT_NEAR(per_second[sec], steady, steady * 0.05) << "second " << sec;
    }
}

} // namespace
