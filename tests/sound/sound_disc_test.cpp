// The built-in disc's sound folder, as the build generated it: the banks against the sound
// table, their sounds through the library and the capture back end, the stream file, and the
// measured features that tell the sounds apart.
#include "BankFixture.h"
#include "content/dsp_adpcm_encoder.h"
#include "content/sound_disc.h"
#include "platform/dvd/DvdDisc.h"
#include "platform/soundkit/DspAdpcm.h"
#include "sound/qx_sound_runs.h"
#include "sound/sound_tables.h"
#include "sound/vorqBankFile.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
// Reads the generated banks and the stream file byte by byte and checks them against the sound
// table, then plays the samples through the library and measures the decoded sound. disc_bank
// follows a table entry to its sample or stream record, and decode_channel turns a stream into
// samples; the feature functions reduce those to brightness, pitch and share of speech. The bank's
// own header and tables are big-endian, while the kit's data inside it is little-endian. The
// offsets written out here must agree with the bank format.
const fs::path kDisc = fs::path(GAME_BUILD_DIR) / "disc";
const fs::path kSnd = kDisc / "sndsgc";

// A file that cannot be opened gives an empty vector and no error, so a caller that needs the file
// has to check for that.
std::vector<u8> read_file(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<u8>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Each byte is widened before it is shifted, so a high first byte does not run into the sign of an
// int. The bytes 00 00 7D 00 give 32000. Nothing checks the end of the data; the caller must keep
// at + 4 inside it.
u32 be32(const std::vector<u8>& b, size_t at) {
    return u32(b[at]) << 24 | u32(b[at + 1]) << 16 | u32(b[at + 2]) << 8 | b[at + 3];
}
u16 be16(const std::vector<u8>& b, size_t at) { return u16(b[at] << 8 | b[at + 1]); }
// The same for the kit's parts of a bank, whose lowest byte comes first.
u32 le32(const std::vector<u8>& b, size_t at) {
    return u32(b[at]) | u32(b[at + 1]) << 8 | u32(b[at + 2]) << 16 | u32(b[at + 3]) << 24;
}

// The file is read on the first call and kept, since the tests come back to it for every streamed
// row.
const std::vector<u8>& stream_file() {
    static const std::vector<u8> cmb = read_file(kSnd / "CombinedADP.cmb");
    return cmb;
}

// A channel stream of the stream file, decoded (with the decoder's rounding, or without it).
struct channel {
    // From the stream's header: length in samples, length of the coded data in half bytes, and
    // samples a second.
    u32 samples = 0, nibbles = 0, rate = 0;
    // Eight pairs of predictor coefficients; each coded frame picks one pair.
    s16 coefs[16] = {};
    std::vector<s16> pcm;
};

// A stream is a 96-byte header and its coded data. False means that the header or the data would
// run past the end of the file, or that the decoder refused. The decoder starts with an empty
// history, as at the start of a sound.
bool decode_channel(u32 offset, channel* c) {
    const std::vector<u8>& f = stream_file();
    if (offset + 96 > f.size()) return false;
    c->samples = be32(f, offset);
    c->nibbles = be32(f, offset + 4);
    c->rate = be32(f, offset + 8);
    for (int i = 0; i < 16; ++i) c->coefs[i] = s16(be16(f, offset + 28 + 2 * i));
    // Two half bytes make a byte, and only whole blocks of 32 bytes count: 16100 half bytes are
    // 8050 bytes, of which 8032 are used.
    const size_t bytes = (c->nibbles / 2) / 32 * 32;
    if (offset + 96 + bytes > f.size()) return false;
    c->pcm.resize(c->samples);
    return dsp_adpcm_decode(f.data() + offset + 96, bytes, c->samples, c->coefs, {}, c->pcm.data());
}

// A bank of the disc with its samples' and streams' sound.
struct disc_bank {
    std::vector<u8> gsb, dsp;
    // Reads both files whole. The .dsp may be missing or empty, as for a bank whose sounds are all
    // streamed.
    explicit disc_bank(u32 bank)
        : gsb(read_file(kSnd / (std::string(sbank_fname[bank]) + ".gsb"))),
          dsp(read_file(kSnd / (std::string(sbank_fname[bank]) + ".dsp"))) {}
    // The sample table's offset stands at byte 56 of the header and its records are 12 bytes long,
    // so entry 5 starts 60 bytes into the table.
    u32 sample_flags(u32 entry) const { return be32(gsb, be32(gsb, 56) + 12 * entry); }
    // What this word means depends on the flags: the index of a stream record for a streamed
    // entry, the kit's effect number for the others.
    u32 sample_word(u32 entry) const { return be32(gsb, be32(gsb, 56) + 12 * entry + 4); }
    // The stream record of a streamed entry: {flags, offset 1, offset 2}.
    std::array<u32, 3> stream(u32 entry) const {
        // Stream records are 52 bytes long, with the offsets of the two channels in their last
        // eight bytes. The second offset means something only when the flags give two channels.
        const u32 at = be32(gsb, 60) + 52 * sample_word(entry);
        return {be32(gsb, at), be32(gsb, at + 44), be32(gsb, at + 48)};
    }
    // The kit sample of a sample entry (the kit's effects are in entry order).
    size_t dir_at(u32 entry) const {
        // Goes from the entry's effect number to the kit's effect list, and from the effect found
        // there to its 64-byte sample record. 0 means not found; a real position is at least 12,
        // so the two cannot be mixed up.
        const u32 project = be32(gsb, 40), dir = be32(gsb, 48);
        const u32 fx = sample_word(entry);
        // The upper half of this little-endian word is the 16-bit count at project + 10.
        const u32 count = le32(gsb, project + 8) >> 16;
        for (u32 i = 0; i < count; ++i) {
            const size_t e = project + 12 + 8 * i;
            // An effect record has its number in the first two bytes and the index of its sample
            // record in the next two.
            if (u32(gsb[e] | gsb[e + 1] << 8) == fx) return dir + 12 + 64 * size_t(gsb[e + 2] | gsb[e + 3] << 8);
        }
        return 0;
    }
    // Decodes a sample from the .dsp file. With rounding off it uses the plain decoder below,
    // which gives the stability test a second decode to compare with. The entry must not be a
    // streamed one.
    std::vector<s16> sample_pcm(u32 entry, bool rounding = true) const {
        const size_t d = dir_at(entry);
        const u32 offset = le32(gsb, d), bytes = le32(gsb, d + 4), count = le32(gsb, d + 8);
        s16 coefs[16];
        // The same eight pairs as in a stream header, but little-endian here.
        for (int i = 0; i < 16; ++i) coefs[i] = s16(gsb[d + 28 + 2 * i] | gsb[d + 29 + 2 * i] << 8);
        std::vector<s16> out(count);
        if (rounding) {
            dsp_adpcm_decode(dsp.data() + offset, bytes, count, coefs, {}, out.data());
            return out;
        }
        // The same decode with the rounding term left out.
        s32 h1 = 0, h2 = 0;
        for (u32 i = 0; i < count; ++i) {
            // Eight bytes hold 14 samples: one byte with the pair and the scale, then seven with
            // two samples each. Sample 30 is the third one of frame 2, because 30 / 14 = 2 with 2
            // left over.
            const u8* frame = dsp.data() + offset + (i / 14) * 8;
            const u32 p = frame[0] >> 4, scale = frame[0] & 15;
            const u32 k = i % 14;
            // Even samples lie in the upper half of their byte, odd ones in the lower.
            s32 nib = (frame[1 + k / 2] >> (k % 2 ? 0 : 4)) & 15;
            // Makes the half byte signed: 8 becomes -8 and 15 becomes -1.
            if (nib >= 8) nib -= 16;
            // Coefficients have 11 fraction bits, so the coded step is scaled by 2048 to match and
            // the sum is shifted back. A step of 3 at scale 4 gives 48; with a first coefficient
            // of 2048 and a last sample of 100 the result is 148. The 64-bit sum cannot overflow.
            const s64 v = ((s64(nib) << scale) * 2048 + s64(coefs[2 * p]) * h1 + s64(coefs[2 * p + 1]) * h2) >> 11;
            out[i] = s16(std::clamp<s64>(v, -32768, 32767));
            // The older sample takes over the newer one before that is replaced. The clamped value
            // is what goes on, so later samples build on what was really put out.
            h2 = h1;
            h1 = out[i];
        }
        return out;
    }
    // For a stream this is the first channel alone, which is the left one when there are two.
    std::vector<s16> pcm(u32 entry) const {
        if (!(sample_flags(entry) & VORQ_SAMPLE_STREAMED)) return sample_pcm(entry);
        channel c;
        decode_channel(stream(entry)[1], &c);
        return c.pcm;
    }
};

// The run that holds a row, with its end left out: first 10 and count 3 cover rows 10 to 12. Null
// when no run holds it; the callers here use the result unchecked, so they may ask only for rows
// that lie in a run.
const qx_sound_run* run_of(u32 row) {
    for (const qx_sound_run& r : qx_sound_runs)
        if (row >= r.first && row < r.first + r.count) return &r;
    return nullptr;
}

// ---- the banks against the table -------------------------------------------------------------

TEST(SoundDisc, EveryRowsBankIsOnTheDiscWithItsEntryAndItsStreamInsideTheStreamFile) {
    for (u32 b = 0; b < NUM_SOUND_BANKS; ++b) {
        const std::vector<u8> gsb = read_file(kSnd / (std::string(sbank_fname[b]) + ".gsb"));
        const std::vector<u8> dsp = read_file(kSnd / (std::string(sbank_fname[b]) + ".dsp"));
        ASSERT_FALSE(gsb.empty()) << sbank_fname[b];
        vorqBankFileLayout layout{};
        // The check gives null for a good file and otherwise a text that names the fault, which
        // the message below shows.
        const char* fault = vorqBankFileCheck(gsb.data(), u32(gsb.size()), &layout);
        EXPECT_EQ(fault, nullptr) << sbank_fname[b] << ": " << fault;
        if (!dsp.empty()) {
            const char* dsp_fault = vorqBankSamplesCheck(dsp.data(), u32(dsp.size()));
            EXPECT_EQ(dsp_fault, nullptr) << sbank_fname[b] << ": " << dsp_fault;
        }
        // Each bank pushes its own group, so two loaded banks cannot clash and a group number
        // tells which bank it came from.
        EXPECT_EQ(layout.group, content::kSoundBankGroupBase + b);
    }
    for (u32 n = 0; n < NUM_SOUND_NUMBERS; ++n) {
        const qx_sound_row& row = qx_sound_table[n];
        const disc_bank bank(row.bank);
        // The entry count; a row past it would make the reads below run outside the tables, so the
        // test stops here.
        ASSERT_GT(be32(bank.gsb, 64), row.entry) << n;
        // The table of sound numbers must give each entry its own index, so a row's entry can be
        // handed to the library as it is.
        EXPECT_EQ(s16(be16(bank.gsb, be32(bank.gsb, 68) + 2 * row.entry)), s16(row.entry)) << n;
        const bool streamed = bank.sample_flags(row.entry) & VORQ_SAMPLE_STREAMED;
        // The flag in the bank must agree with the generator's rule, and that rule with the table:
        // rows with a track and rows that loop are streamed, the rest are samples.
        EXPECT_EQ(streamed, content::sound_row_streamed(n)) << n;
        EXPECT_EQ(streamed, row.track >= 0 || content::sound_row_loops(n)) << n;
        if (!streamed) continue;
        const auto rec = bank.stream(row.entry);
        // The channel count is in bits 1 to 3 of the flags: a value of 4 means two channels.
        const u32 channels = (rec[0] >> 1) & 7;
        ASSERT_TRUE(channels == 1 || channels == 2) << n;
        for (u32 c = 0; c < channels; ++c) {
            const u32 off = rec[1 + c];
            // Summed in 64 bits, so that a huge offset cannot wrap round and look small. It has to
            // hold before the header is read in the next step.
            ASSERT_LE(u64(off) + 96, stream_file().size()) << n;
            const u32 bytes = (be32(stream_file(), off + 4) / 2) / 32 * 32;
            EXPECT_LE(u64(off) + 96 + bytes, stream_file().size()) << n;
            EXPECT_EQ(off % 32, 0u) << n;
        }
    }
}

TEST(SoundDisc, EveryStreamHeaderIsValidAndEveryLoopWrapsSeamlessly) {
    u32 loops = 0;
    for (u32 n = 0; n < NUM_SOUND_NUMBERS; ++n) {
        if (!content::sound_row_streamed(n)) continue;
        const disc_bank bank(qx_sound_table[n].bank);
        const auto rec = bank.stream(qx_sound_table[n].entry);
        const u32 channels = (rec[0] >> 1) & 7;
        for (u32 c = 0; c < channels; ++c) {
            channel ch;
            ASSERT_TRUE(decode_channel(rec[1 + c], &ch)) << n;
            EXPECT_EQ(ch.rate, 32000u) << n;
            // The coded data must be long enough for the samples promised, or a player would run
            // past the end of the stream.
            EXPECT_GE(ch.nibbles / 2, dsp_adpcm_bytes(ch.samples)) << n;
            EXPECT_GT(ch.samples, 0u);
            if (!content::sound_row_loops(n)) continue;
            ++loops;
            // 56 samples are four frames of 14, which is exactly 32 bytes. A loop of such a length
            // ends with its last block, with no filling to be heard before the start comes round
            // again.
            EXPECT_EQ(ch.samples % 56, 0u) << n;
            s32 largest = 0;
            for (u32 i = 1; i < ch.samples; ++i) largest = std::max(largest, std::abs(ch.pcm[i] - ch.pcm[i - 1]));
            // At the wrap the last sample is followed by the first. That jump may be no bigger
            // than the largest step already inside the sound, so it does not stand out as a click.
            EXPECT_LE(std::abs(ch.pcm.front() - ch.pcm.back()), largest) << n;
        }
    }
    // Counts channels, not rows. Without it the test would pass on a disc that had no loops at
    // all.
    EXPECT_GT(loops, 30u);
}

// Every coefficient pair is stable, so a decoder that rounds differently stays close.
TEST(SoundDisc, EverySampleDecodesCloseWithoutTheDecodersRounding) {
    for (u32 n = 0; n < NUM_SOUND_NUMBERS; ++n) {
        if (content::sound_row_streamed(n)) continue;
        const disc_bank bank(qx_sound_table[n].bank);
        const u32 e = qx_sound_table[n].entry;
        const size_t d = bank.dir_at(e);
        // A radius below 1 makes an error in the history die away: at 0.9851 it falls to half in
        // about 46 samples. At 1 or above, a small difference in rounding could grow until the
        // sound was ruined.
        for (int p = 0; p < 8; ++p)
            EXPECT_LE(content::dsp_adpcm_pole_radius(s16(bank.gsb[d + 28 + 4 * p] | bank.gsb[d + 29 + 4 * p] << 8),
                                                     s16(bank.gsb[d + 30 + 4 * p] | bank.gsb[d + 31 + 4 * p] << 8)),
                      0.9851)
                << n;
        const std::vector<s16> a = bank.sample_pcm(e, true), b = bank.sample_pcm(e, false);
        s32 worst = 0;
        for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
        // A difference of up to one step a sample, carried by a gain of at most 64: well under
        // 1% of full scale.
        EXPECT_LE(worst, 250) << n;
    }
}

// ---- the sounds through the library ----------------------------------------------------------

class SoundDiscPlay : public vorqtest::BankTest {
  protected:
    void SetUp() override {
        // The base comes first, so that the built-in disc is the root in force when the banks are
        // loaded.
        BankTest::SetUp();
        dvd::disc_set_root(kDisc.string());
    }
};

TEST_F(SoundDiscPlay, EveryBankLoadsAndEverySampleRowPlaysToItsEndHeardAndUnclipped) {
    // Room for one field of sound, with left and right in turn.
    std::vector<s16> out(2 * vorqtest::kFieldFrames);
    u32 rows = 0, total_fields = 0;
    // One bank is loaded at a time and taken out before the next, and its rows are played one
    // after another, so each peak belongs to a single sound.
    for (u32 b = 0; b < NUM_SOUND_BANKS; ++b) {
        const std::string path = std::string("/sndsgc/") + sbank_fname[b] + ".msb";
        vorqBank* bank = load(path);
        ASSERT_NE(bank, nullptr) << path;
        for (u32 n = 0; n < NUM_SOUND_NUMBERS; ++n) {
            if (qx_sound_table[n].bank != b || content::sound_row_streamed(n)) continue;
            const vorqSoundHandle h = vorqBankPlayVol(bank, s32(qx_sound_table[n].entry), -1, 1, 1, 1.0f);
            ASSERT_NE(h, vorqSoundHandle(0)) << n;
            s32 peak = 0;
            u32 fields = 0;
            // 600 fields are a limit for a sound that never ends; the check after the loop then
            // reports it instead of the test hanging.
            while (vorqSoundIsValid(h) && fields < 600) {
                // Each round takes one field of output and then lets the library run one frame,
                // which is where an ended sound can lose its handle.
                audio::capture_pull(vorqtest::kFieldFrames, out.data());
                for (s16 v : out) peak = std::max(peak, std::abs(s32(v)));
                frame();
                ++fields;
            }
            EXPECT_FALSE(vorqSoundIsValid(h)) << n << " reached its end";
            total_fields += fields;
            ++rows;
            EXPECT_GT(peak, 1000) << n << " is heard";
            // A peak at the limit of 16 bits means that the mix was cut off there.
            EXPECT_LT(peak, 32767) << n << " is not clipped";
        }
        unload(bank);
    }
    // The exact count shows that no row was left out, for example by a wrong bank number.
    EXPECT_EQ(rows, 1301u);
    // About 15 fields a sound on average, so sounds that start and end at once would show here.
    EXPECT_GT(total_fields, 20000u);
}

// ---- told apart --------------------------------------------------------------------------------

double centroid(const std::vector<s16>& x) {
    // A DFT of the loudest 4096 samples' neighbourhood, 0..8 kHz.
    size_t at = 0;
    s32 peak = 0;
    for (size_t i = 0; i < x.size(); ++i)
        if (std::abs(x[i]) > peak) peak = std::abs(x[i]), at = i;
    // The window starts 512 samples before the loudest one to take in the attack, or at 0 when the
    // peak is earlier: a peak at 5000 starts it at 4488.
    const size_t n = 4096, from = at > 512 ? at - 512 : 0;
    double num = 0, den = 0;
    // Bin k stands for k * 32000 / 4096 Hz, or 7.8 Hz a step. Bin 0 is left out, since a constant
    // offset has no pitch. A sound shorter than the window counts as silence after its end.
    for (u32 k = 1; k < 1024; ++k) {
        std::complex<double> s = 0;
        for (size_t i = 0; i < n && from + i < x.size(); ++i)
            s += double(x[from + i]) * std::polar(1.0, -2 * M_PI * double(k) * double(i) / double(n));
        const double m = std::abs(s), hz = double(k) * 32000.0 / double(n);
        num += m * hz;
        den += m;
    }
    // The mean frequency weighted by strength: higher means brighter. Silence gives 0.
    return den > 0 ? num / den : 0;
}

// The fundamental of a frame by autocorrelation, 60..500 Hz; 0 when the frame is not voiced.
double frame_pitch(const s16* x, size_t n, double* strength) {
    double e = 0;
    for (size_t i = 0; i < n; ++i) e += double(x[i]) * x[i];
    *strength = 0;
    // A mean square below 1000, or about 32 of 32767, is taken as silence, and strength stays 0.
    if (e < 1e3 * double(n)) return 0;
    double best = 0;
    u32 lag_best = 0;
    // A lag is one period in samples: 64 is 500 Hz and 533 is 60 Hz. It stays below half the frame
    // so that enough samples overlap, so a frame of 1024 goes down only to about 63 Hz.
    for (u32 lag = 64; lag <= 533 && lag < n / 2; ++lag) {
        double c = 0, e1 = 0, e2 = 0;
        for (size_t i = 0; i + lag < n; ++i) {
            c += double(x[i]) * x[i + lag];
            e1 += double(x[i]) * x[i];
            e2 += double(x[i + lag]) * x[i + lag];
        }
        // Divided by the energy of both parts, so the result does not depend on loudness; the tiny
        // addend avoids a division by zero.
        c /= std::sqrt(e1 * e2) + 1e-9;
        // Only a better match replaces the last one, so of two equal matches the shorter period
        // wins and not a multiple of it.
        if (c > best) best = c, lag_best = lag;
    }
    *strength = best;
    return best > 0.5 ? 32000.0 / lag_best : 0;
}

// Takes the pitch of half-overlapping frames of 32 ms and keeps the middle one, so a few frames
// heard an octave off do not move it. 0 when no frame is voiced or the sound is shorter than one
// frame.
double median_pitch(const std::vector<s16>& x) {
    std::vector<double> p;
    for (size_t at = 0; at + 1024 <= x.size(); at += 512) {
        double s;
        const double f = frame_pitch(x.data() + at, 1024, &s);
        if (f > 0) p.push_back(f);
    }
    if (p.empty()) return 0;
    std::sort(p.begin(), p.end());
    return p[p.size() / 2];
}

// The share of loud frames that have a pitch. Pauses are left out of both counts, so slow speech
// is not marked down; a sound without loud frames gives 0.
double voiced_share(const std::vector<s16>& x) {
    u32 loud = 0, voiced = 0;
    for (size_t at = 0; at + 1280 <= x.size(); at += 640) {
        double s;
        double e = 0;
        for (size_t i = 0; i < 1280; ++i) e += double(x[at + i]) * x[at + i];
        if (e < 1280.0 * 1e7) continue; // quieter than -20 dB of full scale: pauses and tails
        ++loud;
        voiced += frame_pitch(x.data() + at, 1280, &s) > 0;
    }
    return loud ? double(voiced) / loud : 0;
}

TEST(SoundDiscFeatures, TheSoundsAreToldApartOnMeasuredFeatures) {
    const disc_bank fx(3);
    // Hits sit lower than whooshes: a body hit's centroid against a high whoosh's.
    const double hit = centroid(fx.pcm(376 - 376)), whoosh = centroid(fx.pcm(406 - 376));
    EXPECT_LT(hit * 1.3, whoosh) << hit << " against " << whoosh;

    // The eleven voice sets' fundamentals (their long yell, voice 5), all at least 5% apart.
    std::vector<double> f0;
    for (u32 s = 0; s < NUM_VOICE_SETS; ++s) {
        const u32 n = qx_plyr_sound_table[5][s];
        f0.push_back(median_pitch(disc_bank(qx_sound_table[n].bank).pcm(qx_sound_table[n].entry)));
        // Must hold before the ratios below, which divide by the smaller of two pitches.
        EXPECT_GT(f0.back(), 0) << "set " << s;
    }
    for (u32 a = 0; a < f0.size(); ++a)
        for (u32 b = a + 1; b < f0.size(); ++b)
            EXPECT_GT(std::max(f0[a], f0[b]) / std::min(f0[a], f0[b]), 1.05) << a << " " << b;

    // The floors: marble brighter than concrete, concrete brighter than dirt (a jog step).
    const double concrete = centroid(disc_bank(85).pcm(0)), marble = centroid(disc_bank(86).pcm(0)),
                 dirt = centroid(disc_bank(87).pcm(0));
    EXPECT_GT(marble, concrete);
    EXPECT_GT(concrete, dirt);

    // Music loops: every two correlate below 0.3 over their first 20 s (left channels).
    std::vector<std::vector<s16>> loops;
    for (u32 n = 1157; n <= 1237; ++n)
        if (std::string(run_of(n)->kind) == "music_loop") loops.push_back(disc_bank(qx_sound_table[n].bank).pcm(qx_sound_table[n].entry));
    ASSERT_GE(loops.size(), 15u);
    for (u32 a = 0; a < loops.size(); ++a)
        for (u32 b = a + 1; b < loops.size(); ++b) {
            double ab = 0, aa = 0, bb = 0;
            // 640000 samples are 20 s at 32000 a second. The loops are compared from their starts
            // only, with no shift between them.
            for (size_t i = 0; i < 640000 && i < loops[a].size() && i < loops[b].size(); ++i) {
                ab += double(loops[a][i]) * loops[b][i];
                aa += double(loops[a][i]) * loops[a][i];
                bb += double(loops[b][i]) * loops[b][i];
            }
            // The absolute value catches a copy turned upside down as well; two equal loops would
            // give 1.
            EXPECT_LT(std::fabs(ab) / std::sqrt(aa * bb), 0.3) << a << " " << b;
        }

    // The boss's chains ring bright and short, each rattle its own; its roars are low and long.
    const disc_bank boss(82);
    std::vector<double> chains;
    for (u32 n = 346; n <= 350; ++n) {
        const std::vector<s16> c = boss.pcm(qx_sound_table[n].entry);
        chains.push_back(centroid(c));
        EXPECT_GT(chains.back(), 1500) << n;
        // 32000 samples are one second.
        EXPECT_LT(c.size(), 32000u) << n;
    }
    // Two copies of one rattle would give exactly the same centroid, so plain inequality is enough
    // to tell them apart.
    for (u32 a = 0; a < chains.size(); ++a)
        for (u32 b = a + 1; b < chains.size(); ++b) EXPECT_NE(chains[a], chains[b]) << a << " " << b;
    const std::vector<s16> roars[] = {boss.pcm(qx_sound_table[351].entry),
                                      disc_bank(83).pcm(qx_sound_table[353].entry)};
    for (const std::vector<s16>& roar : roars) {
        // 48000 samples are a second and a half.
        EXPECT_GT(roar.size(), 48000u);
        EXPECT_LT(centroid(roar) * 2, chains[0]);
    }

    // The announcer: lengths that follow the words, and speech in every row.
    const disc_bank ancr(1), names(2);
    EXPECT_LT(ancr.pcm(0).size() * 1.5, ancr.pcm(27).size()) << "fight, choose your fighter";
    EXPECT_LT(ancr.pcm(5).size(), ancr.pcm(13).size()) << "time, flawless victory";
    // Noise or plain effects have few frames with a pitch, so a share above 0.35 in each row tells
    // speech from a wrong sound in its place.
    for (u32 e = 0; e < 75; ++e) EXPECT_GT(voiced_share(ancr.pcm(e)), 0.35) << "announcer " << e;
    for (u32 e = 0; e < 24; ++e) EXPECT_GT(voiced_share(names.pcm(e)), 0.35) << "name " << e;

    // Fighter 21's eye laser (189): a beam held for over a second, brighter than a body hit.
    EXPECT_EQ(std::string(run_of(189)->kind), "eye_laser");
    const std::vector<s16> laser = disc_bank(qx_sound_table[189].bank).pcm(qx_sound_table[189].entry);
    EXPECT_GT(laser.size(), 32000u);
    EXPECT_GT(centroid(laser), hit * 1.3);
}

} // namespace
