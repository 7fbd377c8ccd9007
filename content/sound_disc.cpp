/*
 * Turns each row of the sound table into audio and writes it as bank files plus one shared stream
 * file. Worker threads synthesise and encode rows out of order, while the calling thread takes
 * them strictly in row order, appends streamed channels to the stream file and gathers the rest
 * until a bank ends. Workers and writer share the result slots, the written count and two
 * condition variables under one mutex. The writer depends on the rows of a bank being contiguous
 * and on every row belonging to a run.
 */
#include "content/sound_disc.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "content/bank_writer.h"
#include "content/dsp_adpcm_encoder.h"
#include "content/sound_synth.h"
#include "sound/qx_sound_runs.h"
#include "sound/sound_tables.h"

namespace content {
namespace {

namespace fs = std::filesystem;

// Null means that no run covers the row. The row predicates below accept that, but make_row and
// the bank loop dereference the result, so the runs must cover every row below NUM_SOUND_NUMBERS.
const qx_sound_run* run_of(u32 row) {
    for (const qx_sound_run& r : qx_sound_runs)
        if (row >= r.first && row < r.first + r.count) return &r;
    return nullptr;
}

const char* words_of(u32 row) {
    for (const qx_sound_phrase& p : qx_sound_phrases)
        if (p.row == row) return p.words;
    return nullptr;
}

// The length test comes first, since a tail longer than the string would put s + a - b before its
// start.
bool ends_with(const char* s, const char* tail) {
    const size_t a = std::strlen(s), b = std::strlen(tail);
    return a >= b && std::strcmp(s + a - b, tail) == 0;
}

// What a worker hands to the writer. Either `sample` or `channels` is filled, depending on
// `streamed`.
struct row_result {
    bool streamed = false;
    bool loops = false;
    u32 ms = 0;
    dsp_adpcm sample;                 // a bank sample
    std::vector<std::vector<u8>> channels; // a stream's channel streams, left first
    u32 channel_count = 0;
    std::vector<float> preview;       // the first seconds, mono, for a listener
};

std::vector<s16> to_pcm(const std::vector<float>& x) {
    std::vector<s16> pcm(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        pcm[i] = s16(std::lround(std::clamp(x[i], -1.0f, 1.0f) * 32000.0f));
    return pcm;
}

// Runs on a worker thread and touches only its own locals and constant tables, so rows can be made
// in parallel and in whatever order.
row_result make_row(u32 row) {
    const qx_sound_run* run = run_of(row);
    synth_request q;
    q.kind = run->kind;
    q.bank = run->bank;
    q.row = row;
    q.entry = row - qx_sound_bank_first_row(run->bank);
    q.words = words_of(row);
    const synth_sound s = synth_row(q);
    row_result out;
    out.streamed = sound_row_streamed(row);
    out.loops = s.loops;
    // Widening to 64 bits before the multiplication keeps the product from wrapping, which 32 bits
    // would do above 4,294,967 samples.
    out.ms = u32(u64(s.left.size()) * 1000 / kSynthRate);
    const size_t keep = std::min<size_t>(s.left.size(), kSynthRate * 6);
    out.preview.assign(s.left.begin(), s.left.begin() + keep);
    if (!s.right.empty())
        for (size_t i = 0; i < keep; ++i) out.preview[i] = 0.5f * (s.left[i] + s.right[i]);
    if (out.streamed) {
        for (const std::vector<float>* c : {&s.left, &s.right}) {
            // A mono sound has an empty right buffer, so it yields one channel and channel_count
            // becomes 1.
            if (c->empty()) continue;
            const std::vector<s16> pcm = to_pcm(*c);
            // Loop-safe: a wrapping stream starts its first frame again from another history.
            out.channels.push_back(dsp_stream_channel(
                dsp_adpcm_encode(pcm.data(), u32(pcm.size()), true), kSynthRate));
        }
        out.channel_count = u32(out.channels.size());
    } else {
        // A bank sample is encoded from the left buffer alone.
        const std::vector<s16> pcm = to_pcm(s.left);
        out.sample = dsp_adpcm_encode(pcm.data(), u32(pcm.size()));
    }
    return out;
}

// A mono 16-bit WAV written as it goes; the sizes are set at the end.
struct wav_out {
    std::ofstream f;
    u32 samples = 0;
    // Reserves the 44 header bytes as zeros, so put() can append samples before the total is
    // known.
    void open(const fs::path& p) {
        f.open(p, std::ios::binary | std::ios::trunc);
        const char header[44] = {};
        f.write(header, 44);
    }
    void put(const std::vector<float>& x) {
        for (float v : x) {
            const s16 s = s16(std::lround(std::clamp(v, -1.0f, 1.0f) * 32000.0f));
            f.write(reinterpret_cast<const char*>(&s), 2);
        }
        samples += u32(x.size());
    }
    // Goes back and fills in the header. The RIFF size counts everything after its own 8 bytes:
    // 100 samples give 200 data bytes and a RIFF size of 236. A file that was never opened is
    // skipped.
    void close() {
        if (!f.is_open()) return;
        auto le32 = [&](u32 v) { f.write(reinterpret_cast<const char*>(&v), 4); };
        auto le16 = [&](u16 v) { f.write(reinterpret_cast<const char*>(&v), 2); };
        f.seekp(0);
        f.write("RIFF", 4);
        le32(36 + samples * 2);
        f.write("WAVEfmt ", 8);
        le32(16);
        le16(1);
        le16(1);
        le32(kSynthRate);
        le32(kSynthRate * 2);
        le16(2);
        le16(16);
        f.write("data", 4);
        le32(samples * 2);
        f.close();
    }
};

// The bank groups a listener hears, by first row.
struct listen_group {
    u32 first;
    const char* name;
};
// Must stay sorted by first row, because a group ends where the next begins: names cover rows 75
// to 98. The last group runs to the end of the table.
constexpr listen_group k_listen[] = {
    {0, "announcer"},     {75, "names"},         {99, "fighter_moves"}, {376, "fight_effects"},
    {468, "voices"},      {1128, "shell"},       {1157, "music"},       {1238, "endings"},
    {1261, "arenas_1"},   {1280, "mini_games"},  {1321, "arenas_2"},    {1389, "footsteps"},
};

} // namespace

bool sound_row_streamed(u32 row) {
    const qx_sound_run* r = run_of(row);
    return r && (r->track == 0 || r->track == 1 || ends_with(r->kind, "_loop"));
}

bool sound_row_loops(u32 row) {
    const qx_sound_run* r = run_of(row);
    return r && ends_with(r->kind, "_loop");
}

bool sound_row_duckable(u32 row) {
    const qx_sound_run* r = run_of(row);
    if (!r) return false;
    const u32 b = r->bank;
    // Banks 43 to 45 lie between the excluded ranges and therefore count as duckable.
    if (b == 0 || (b >= 4 && b <= 42) || b == 46 || b == 47) return false; // shell, music, games
    return true;
}

// `error` must point to a string, as each failure path writes through it. `stats` may be null and
// is filled only on success.
bool write_sound_disc(const std::string& dir, u32 threads, std::string* error,
                      sound_disc_stats* stats, const std::string& listen_dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        *error = "cannot make " + dir + ": " + ec.message();
        return false;
    }
    std::ofstream cmb(fs::path(dir) / "CombinedADP.cmb", std::ios::binary | std::ios::trunc);
    if (!cmb) {
        *error = "cannot write " + dir + "/CombinedADP.cmb";
        return false;
    }
    std::vector<wav_out> wavs(std::size(k_listen));
    if (!listen_dir.empty()) {
        fs::create_directories(listen_dir, ec);
        for (size_t g = 0; g < wavs.size(); ++g)
            wavs[g].open(fs::path(listen_dir) / (std::string(k_listen[g].name) + ".wav"));
    }

    // Workers make rows ahead of the writer, at most `window` rows ahead.
    constexpr u32 window = 8;
    // One slot per row: a worker fills it, and the writer empties it again so that memory stays
    // bounded by the window.
    std::vector<std::optional<row_result>> results(NUM_SOUND_NUMBERS);
    std::mutex m;
    std::condition_variable ready, room;
    std::atomic<u32> next{0};
    u32 written = 0;
    auto work = [&] {
        for (;;) {
            const u32 row = next++;
            if (row >= NUM_SOUND_NUMBERS) return;
            {
                std::unique_lock<std::mutex> lock(m);
                // With nothing written, rows 0 to 7 may start and row 8 waits. The row the writer
                // needs next equals `written`, which always passes this test, so the two sides
                // can't wait on each other forever.
                room.wait(lock, [&] { return row < written + window; });
            }
            // Synthesis happens outside the lock; holding it here would make the workers run one
            // at a time.
            row_result r = make_row(row);
            std::lock_guard<std::mutex> lock(m);
            results[row] = std::move(r);
            ready.notify_all();
        }
    };
    // From here to the join there must be no early return, since destroying a joinable std::thread
    // terminates the program. Write failures are therefore noted in `ok` and reported at the end.
    std::vector<std::thread> pool;
    for (u32 t = 0; t < std::max<u32>(1, threads); ++t) pool.emplace_back(work);

    sound_disc_stats st;
    u64 cmb_at = 0;
    bool ok = true;
    // The bank being gathered: its rows are contiguous.
    std::vector<row_result> bank_rows;
    std::vector<u32> bank_stream_offsets; // per streamed row: channel offsets
    for (u32 row = 0; row < NUM_SOUND_NUMBERS; ++row) {
        row_result r;
        {
            std::unique_lock<std::mutex> lock(m);
            ready.wait(lock, [&] { return results[row].has_value(); });
            r = std::move(*results[row]);
            results[row].reset();
            // Advancing the count moves the window by one row, so the sleeping workers must be
            // woken to test it again.
            written = row + 1;
            room.notify_all();
        }
        for (size_t g = 0; g < wavs.size(); ++g)
            if (wavs[g].f.is_open() && row >= k_listen[g].first &&
                (g + 1 == wavs.size() || row < k_listen[g + 1].first)) {
                wavs[g].put(r.preview);
                // A fifth of a second of silence separates the sounds in the listening file.
                wavs[g].put(std::vector<float>(kSynthRate / 5, 0.0f));
            }
        r.preview.clear();
        if (r.streamed) {
            for (const std::vector<u8>& c : r.channels) {
                // The offset is taken before the write, so it is where this channel begins.
                // Offsets are pushed in file order, which the bank loop below relies on.
                bank_stream_offsets.push_back(u32(cmb_at));
                cmb.write(reinterpret_cast<const char*>(c.data()), std::streamsize(c.size()));
                cmb_at += c.size();
            }
            r.channels.clear();
            ++st.streams;
        } else {
            ++st.samples;
        }
        bank_rows.push_back(std::move(r));

        const u32 bank = run_of(row)->bank;
        // Keep gathering while the next row is in the same bank. The last row of the table ends
        // its bank too.
        if (row + 1 < NUM_SOUND_NUMBERS && run_of(row + 1)->bank == bank) continue;

        // The bank's last row: write it.
        const u32 first = row + 1 - u32(bank_rows.size());
        std::vector<group_sample> samples;
        std::vector<group_effect> effects;
        bank_desc d;
        d.group = u16(kSoundBankGroupBase + bank);
        // Walks the offsets in step with the streamed rows: a mono row takes one, a stereo row
        // two. After a stereo and a mono row it stands at 3.
        size_t stream_at = 0;
        for (u32 e = 0; e < bank_rows.size(); ++e) {
            const row_result& br = bank_rows[e];
            bank_sample s;
            bank_event play;
            play.kind = 1;
            play.index = u16(e);
            play.param = sound_row_duckable(first + e) ? 0x80 : 0;
            if (br.streamed) {
                bank_stream rec;
                s.flags = 0x2;
                s.fx = u32(d.streams.size());
                rec.name = std::string(sbank_fname[bank]) + "_" + std::to_string(e);
                rec.flags = br.channel_count << 1;
                rec.offset1 = bank_stream_offsets[stream_at++];
                if (br.channel_count == 2) rec.offset2 = bank_stream_offsets[stream_at++];
                d.streams.push_back(rec);
                play.value1 = br.loops ? 0xFFFFFFFFu : 0;
            } else {
                // Bank 2, entry 5 gives effect 133. Entries must stay below 64, or they would run
                // into the next bank's numbers.
                s.fx = bank * kSoundBankEffectStride + e;
                group_sample gs;
                gs.adpcm = true;
                // Points into bank_rows, which must not change until the sample group has been
                // written.
                gs.encoded = &br.sample;
                samples.push_back(gs);
                // The sample index counts banked rows only, so it falls behind `e` as soon as a
                // streamed row comes earlier in the bank.
                effects.push_back({u16(s.fx), u16(samples.size() - 1), 127, 255});
            }
            d.samples.push_back(s);
            bank_event end;
            end.kind = 7;
            end.time = br.loops ? 0xFFFFFFFFu : br.ms;
            d.programs.push_back({play, end});
            d.entry_map.push_back(s16(e));
        }
        // Declared outside the condition because d.kit points to it while write_bank runs. A bank
        // with only streams gets no kit.
        sample_group kit;
        if (!samples.empty()) {
            kit = write_sample_group(d.group, samples, effects);
            d.kit = &kit;
        }
        const bank_files files = write_bank(d);
        const fs::path base = fs::path(dir) / sbank_fname[bank];
        std::ofstream gsb(base.string() + ".gsb", std::ios::binary | std::ios::trunc);
        gsb.write(reinterpret_cast<const char*>(files.gsb.data()), std::streamsize(files.gsb.size()));
        if (!gsb) ok = false;
        if (!files.dsp.empty()) {
            std::ofstream dsp(base.string() + ".dsp", std::ios::binary | std::ios::trunc);
            dsp.write(reinterpret_cast<const char*>(files.dsp.data()), std::streamsize(files.dsp.size()));
            if (!dsp) ok = false;
        }
        ++st.banks;
        bank_rows.clear();
        bank_stream_offsets.clear();
    }
    // By now every row has been taken, so each worker draws a number past the end and returns.
    for (std::thread& t : pool) t.join();
    for (wav_out& w : wavs) w.close();
    st.stream_bytes = cmb_at;
    if (!cmb || !ok) {
        *error = "cannot write the sound files in " + dir;
        return false;
    }
    if (stats) *stats = st;
    return true;
}

} // namespace content
