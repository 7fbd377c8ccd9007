// The sound requests heard through the real main loop on the built-in disc: a top process sets
// up a fight's banks and makes requests at known ticks; the capture back end records what the
// retraces pull, and each sound is compared with its sample as the kit decoded it, scaled by the
// volume chain the requests and the library give.
#include "../kernel/MainFixture.h"
#include "assets/async.h"
#include "content/sound_disc.h"
#include "platform/dvd/DvdDrive.h"
#include "platform/vi/ViRetrace.h"
#include "sound/vorqMusyXStream.h"
#include "kernel/qx_proc.h"
#include "persist/settings.h"
#include "platform/audio/AudioOut.h"
#include "platform/soundkit/DspAdpcm.h"
#include "platform/soundkit/Mixer.h"
#include "sound/snd_req.h"
#include "sound/sound.h"
#include "sound/vorqSequence.h"
#include "stage/bgnd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr u32 kField = 800; // frames of one NTSC field at 48 kHz
constexpr s32 kHit = 376;   // fight effects, duckable
constexpr s32 kAmbience = 1375; // the dragonfly arena's wind, a streamed loop, duckable
constexpr s32 kSting = 1174;    // the vault's sting, a sample of a music bank: not duckable

// One request of the scene as the top process made it.
struct heard {
    std::string what;
    s32 n = 0;
    u32 pass = 0;        // exec_tick_ctr when it was made (or, delayed, when it is due)
    f32 pan = 0.0f;
    std::vector<f32> left, right; // the expected output at 48 kHz, from the sound's start
};

std::vector<heard> g_heard;
std::vector<u32> g_pass_start; // per pass, where its frames begin in the capture
u32 g_first_pass = 0;
u32 g_mute_from = 0, g_mute_to = 0;
bool g_done = false;

// The row's sample as the kit holds it (decoded when its group was pushed), played from the
// start at the request's volume and pan: the mixer's linear interpolation at the sample's rate,
// start volume 127, the effect's volume, controller 7 (the sound's volume through the
// library's conversions and the system's master), the volume group and the master volume.
bool expect_output(heard& h, f32 factor) {
    const qx_sound_row& row = qx_sound_table[u32(h.n)];
    const subgroup_volume_row& sg = subgroup_volume[row.subgroup];
    const f32 groups[5] = {game_settings.music_volume, game_settings.environment_volume,
                           game_settings.announcer_volume, game_settings.effects_volume,
                           game_settings.speech_volume};
    f32 v = groups[sg.group] * ((factor * row.volume) * sg.volume);
    v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    const snd::Kit& k = snd::kit();
    const u16 group = u16(content::kSoundBankGroupBase + row.bank);
    const u16 fx = u16(row.bank * content::kSoundBankEffectStride + row.entry);
    for (const auto& g : k.groups) {
        if (g->id != group) continue;
        for (const snd::Effect& e : g->effects) {
            if (e.number != fx) continue;
            const snd::Sample& s = g->samples[e.sample];
            const u8 sound_vol = vorqMusyXScale(qxMusyXVolume(v), 127);
            const bool duckable = content::sound_row_duckable(u32(h.n));
            const u8 ctrl7 = vorqMusyXScale(sound_vol, vorqSystemKitValues(::msi, duckable).vol);
            const f32 gain = 127.0f * f32(e.volume) * f32(ctrl7) *
                             k.volume_groups[e.volume_group].value * k.master_fx.value /
                             (127.0f * 127.0f * 127.0f * 127.0f * 127.0f);
            u8 p = qxMusyXPan(h.pan);
            if (h.pan <= -1.0f || h.pan >= 1.0f) p = p < 64 ? 0 : 127;
            const double a = double(p) / 127.0 * 1.5707963267948966;
            const f32 gl = p == 127 ? 0.0f : f32(std::cos(a)) * gain;
            const f32 gr = p == 0 ? 0.0f : f32(std::sin(a)) * gain;
            const u64 step = u64(std::llround(double(s.rate) / 48000.0 * 4294967296.0));
            for (u64 pos = 0; (pos >> 32) < s.pcm.size(); pos += step) {
                const u64 i = pos >> 32;
                const f32 s0 = s.pcm[i];
                const f32 s1 = i + 1 < s.pcm.size() ? s.pcm[i + 1] : s0;
                const f32 x = s0 + (s1 - s0) * (f32(u32(pos)) / 4294967296.0f);
                h.left.push_back(x * gl);
                h.right.push_back(x * gr);
            }
            return true;
        }
    }
    return false;
}

void request(const std::string& what, s32 n, f32 pan, f32 factor,
             const std::function<vorqSoundHandle()>& call, u32 delay = 0) {
    heard h{what, n, exec_tick_ctr + delay, pan, {}, {}};
    EXPECT_TRUE(expect_output(h, factor)) << what << ": no sample for " << n;
    if (!delay) EXPECT_NE(call(), vorqSoundHandle(0)) << what;
    else call();
    g_heard.push_back(std::move(h));
}

// A plain screen and a fight's banks: fighters 3 and 5 in the dragonfly arena.
void fight_screen() {
    set_game_state(0);
    create_empty_world();
    init_camera();
    set_background_color(24, 32, 56, 255);
    turn_camera_on();
    p1_char = 3;
    p2_char = 5;
    current_bgnd = 3;
    setup_sound_banks(2);
}

// The scene, one action per tick offset from the first tick with the banks in place.
f32 p_sound_scene() {
    static qxpdata_plyr one{}, two{};
    fight_screen();
    load_sbank(SLOT_EXTRA, 7); // the vault's music bank, for a sound no mute touches
    g_first_pass = exec_tick_ctr + 1;
    g_heard.clear();
    for (u32 t = 0;; ++t) {
        qxproc_sleep(1.0f);
        auto voice = [](qxpdata_plyr* who) {
            p1_pdata = &one;
            p2_pdata = &two;
            plyr_pdata = who;
            const vorqSoundHandle h = plyr_snd_req(0);
            p1_pdata = p2_pdata = plyr_pdata = nullptr;
            return h;
        };
        switch (t) {
        case 10: request("hit", kHit, 0.0f, 1.0f, [] { return snd_req(kHit); }); break;
        case 50: request("hit left", kHit, -1.0f, 1.0f, [] { return pan_snd_req(kHit, -1.0f); }); break;
        case 90: request("hit centre", kHit, 0.0f, 1.0f, [] { return pan_snd_req(kHit, 0.0f); }); break;
        case 130: request("hit right", kHit, 1.0f, 1.0f, [] { return pan_snd_req(kHit, 1.0f); }); break;
        case 170: request("hit at half", kHit, 0.0f, 0.5f, [] { return snd_req_vol(kHit, 0.5f); }); break;
        case 210:
            request("hit delayed 30", kHit, 0.0f, 1.0f,
                    [] { return snd_req_delay(kHit, 30) ? vorqSoundHandle(1) : nullptr; }, 30);
            break;
        case 280:
            request("player 1's voice", qx_plyr_sound_table[0][loaded_overlay[SLOT_VOICE1]], 0.0f,
                    1.0f, [&] { return voice(&one); });
            break;
        case 340:
            request("player 2's voice", qx_plyr_sound_table[0][loaded_overlay[SLOT_VOICE2]], 0.0f,
                    1.0f, [&] { return voice(&two); });
            break;
        case 400:
            request("footstep", qx_foot_sound_table[0][loaded_overlay[SLOT_FOOTSTEPS]], 0.0f, 1.0f,
                    [] { return foot_snd_req(0); });
            break;
        case 440: EXPECT_NE(pan_snd_req(kAmbience, -1.0f), vorqSoundHandle(0)); break;
        case 500: request("sting", kSting, 1.0f, 1.0f, [] { return pan_snd_req(kSting, 1.0f); }); break;
        default: break;
        }
        if (t == 505) g_mute_from = exec_tick_ctr;
        if (t >= 505 && t < 520) mute_all_game_sounds();
        if (t == 520) g_mute_to = exec_tick_ctr;
        if (t == 560) {
            vorqStopAll(::msi);
            release_sbank(SLOT_EXTRA);
            setup_sound_banks(1);
            g_done = true;
        }
    }
}

class SoundScene : public maintest::MainStartup {};

f64 energy(const std::vector<s16>& cap, u32 from, u32 frames, int side) {
    f64 e = 0;
    for (u32 i = from; i < from + frames && 2 * i + 1 < cap.size(); ++i) {
        const f64 x = cap[2 * i + side];
        e += x * x;
    }
    return e;
}
f64 energy(const std::vector<f32>& v) {
    f64 e = 0;
    for (f32 x : v) e += f64(x) * f64(x);
    return e;
}
f64 db(f64 a, f64 b) {
    return 10.0 * std::log10(a / b);
}

TEST_F(SoundScene, RequestsAreHeardAtTheirTicksAtTheirLevelsAndPansAndTheMuteDucks) {
    ASSERT_EQ(start(), 1) << startup_output_;
    ASSERT_NE(::msi, nullptr) << "start-up made the sound system";
    ASSERT_NE(loaded_sbanks[SLOT_FIGHT_FX], nullptr) << "and loaded the permanent banks";
    ASSERT_NE(loaded_sbanks[SLOT_ANNOUNCER], nullptr);
    gamelogic_jump(0, p_sound_scene);
    main_loop_pass();
    audio::capture_take();
    audio::capture_record(true);
    std::vector<s16> cap;
    g_done = false;
    std::vector<u32> start_of; // capture frame where the frames of pass exec_tick_ctr begin
    for (u32 pass = 0; pass < 620 && !g_done; ++pass) {
        const u32 at = u32(cap.size() / 2);
        main_loop_pass();
        if (start_of.size() <= exec_tick_ctr) start_of.resize(exec_tick_ctr + 1, ~0u);
        start_of[exec_tick_ctr] = at;
        const std::vector<s16> got = audio::capture_take();
        cap.insert(cap.end(), got.begin(), got.end());
    }
    audio::capture_record(false);
    ASSERT_TRUE(g_done) << "the scene ran to its end";
    ASSERT_EQ(g_heard.size(), 10u);

    for (const heard& h : g_heard) {
        if (h.n == kSting) continue; // it shares the mix with the ambience: below
        SCOPED_TRACE(h.what);
        ASSERT_LT(h.pass, start_of.size());
        const u32 at = start_of[h.pass];
        // The onset: the first frame that sounds from a field before the tick on.
        u32 onset = at >= kField ? at - kField : 0;
        while (onset < cap.size() / 2 && cap[2 * onset] == 0 && cap[2 * onset + 1] == 0) ++onset;
        u32 first = 0; // where the expected output first sounds
        while (first < h.left.size() && std::lround(h.left[first]) == 0 &&
               std::lround(h.right[first]) == 0)
            ++first;
        // A delay's process runs first in the walk that makes it, so its count ends a walk
        // early: the one field either way that the ticks allow.
        EXPECT_GT(onset + first + kField, at) << "within one field of its tick";
        EXPECT_LT(onset, at + kField) << "within one field of its tick";
        const u32 len = u32(h.left.size()) + kField;
        const u32 from = at >= kField ? at - kField : 0;
        const f64 el = energy(cap, from, len + kField, 0), er = energy(cap, from, len + kField, 1);
        const f64 wl = energy(h.left), wr = energy(h.right);
        if (wl > 0) EXPECT_NEAR(db(el, wl), 0.0, 0.5) << "left level";
        else EXPECT_LT(el, 1e-6 * er) << "the left stays silent";
        if (wr > 0) EXPECT_NEAR(db(er, wr), 0.0, 0.5) << "right level";
        else EXPECT_LT(er, 1e-6 * el) << "the right stays silent";
    }

    // The ambience (duckable, left) and the sting (not duckable, right) sound together; the
    // mute silences the left within one field, the right goes on as expected.
    const heard& sting = g_heard.back();
    const u32 s0 = start_of[sting.pass];
    u32 onset = s0 - kField;
    while (cap[2 * onset + 1] == 0) ++onset;
    u32 first = 0;
    while (std::lround(sting.right[first]) == 0) ++first;
    const s64 shift = s64(onset) - s64(first); // capture frame of the sting's frame 0
    const u32 m0 = start_of[g_mute_from], m1 = start_of[g_mute_to];
    ASSERT_GT(m1, m0 + 4 * kField);
    const f64 before = energy(cap, m0 - 4 * kField, 4 * kField, 0);
    EXPECT_GT(before, 0.0) << "the ambience sounds before the mute";
    f64 muted = energy(cap, m0 + kField, m1 - m0 - kField, 0);
    EXPECT_EQ(muted, 0.0) << "the mute silences the left within a field";
    std::vector<f32> want(sting.right.begin() + (m0 + kField - shift),
                          sting.right.begin() + (m1 - shift));
    ASSERT_LT(m1 - shift, sting.right.size()) << "the sting outlasts the mute";
    EXPECT_NEAR(db(energy(cap, m0 + kField, m1 - m0 - kField, 1), energy(want)), 0.0, 0.5)
        << "the sting plays on through the mute";
    const f64 after = energy(cap, m1 + 2 * kField, 4 * kField, 0);
    EXPECT_GT(after, 0.25 * before) << "the ambience comes back";
}

// ---- a streamed loop over 30 s ----

u32 g_error_fields = 0; // fields presented since the cover opened; it closes after 120
void close_the_cover_after_two_seconds(const void*, BOOL) {
    if (++g_error_fields == 120) dvd_test_set_drive_status(DVD_STATE_END);
}

s64 g_error_pass = -1;
u32 g_late_before = ~0u, g_late_after = ~0u, g_late_end = ~0u;
vorqStreamChannel g_wind{}; // the wind's channel as it played

// The arena's wind streams for 30 s; at 5 s the game's art file starts loading through the
// section loader's reads, and at 12 s the drive's cover opens for 2 s.
f32 p_stream_scene() {
    fight_screen();
    static std::vector<u8> art;
    async_handle* file = nullptr;
    async_request* load = nullptr;
    g_error_pass = -1;
    EXPECT_NE(snd_req(kAmbience), vorqSoundHandle(0));
    for (u32 t = 1;; ++t) {
        qxproc_sleep(1.0f);
        if (t == 30) {
            for (const vorqStreamChannel& c : gVorqStreams.channels)
                if (c.slot >= 0) g_wind = c;
        }
        if (t == 300) {
            file = async_open("/artgc/gameart.ssf", "rb");
            EXPECT_NE(file, nullptr);
            const s32 size = file ? async_get_size_blocking(file) : 0;
            art.assign(size_t(size > 0 ? size : 0), 0);
            load = file ? async_read(file, 0, art.data(), u32(art.size()), nullptr) : nullptr;
        }
        if (t == 720) {
            g_late_before = gVorqStreams.lateRefills;
            g_error_fields = 0;
            vi_set_present_hook(close_the_cover_after_two_seconds);
            dvd_test_set_drive_status(DVD_STATE_COVER_OPEN);
            g_error_pass = exec_tick_ctr;
        }
        if (g_error_fields >= 180 && g_late_after == ~0u) g_late_after = gVorqStreams.lateRefills;
        if (t == 1800) {
            g_late_end = gVorqStreams.lateRefills;
            vi_set_present_hook(nullptr);
            EXPECT_TRUE(load && async_request_is_finished(load)) << "the art loaded";
            if (load) async_free_request(load);
            if (file) async_close(file);
            vorqStopAll(::msi);
            setup_sound_banks(1);
            g_done = true;
        }
    }
}

// The wind's channel decoded by the kit's decoder from the disc's stream file.
std::vector<s16> decoded_wind() {
    std::ifstream f(GAME_BUILD_DIR "/disc/sndsgc/CombinedADP.cmb", std::ios::binary);
    std::vector<u8> data(g_wind.dataLength);
    f.seekg(g_wind.dataStart);
    f.read(reinterpret_cast<char*>(data.data()), std::streamsize(data.size()));
    const u32 samples = u32(data.size() / 8 * 14);
    std::vector<s16> pcm(samples);
    if (!f || !dsp_adpcm_decode(data.data(), data.size(), samples, &g_wind.coefs.coef[0][0], {},
                                pcm.data()))
        pcm.clear();
    return pcm;
}

TEST_F(SoundScene, AStreamedLoopPlaysOnBesideALargeLoadAndAcrossADiscError) {
    ASSERT_EQ(start(), 1) << startup_output_;
    gamelogic_jump(0, p_stream_scene);
    audio::capture_take();
    audio::capture_record(true);
    std::vector<s16> cap;
    g_done = false;
    g_late_after = ~0u;
    u32 error_from = 0, error_to = 0;
    for (u32 pass = 0; pass < 2000 && !g_done; ++pass) {
        const size_t at = cap.size() / 2;
        main_loop_pass();
        const std::vector<s16> got = audio::capture_take();
        cap.insert(cap.end(), got.begin(), got.end());
        if (s64(exec_tick_ctr) == g_error_pass) error_from = u32(at);
        if (got.size() / 2 > 10 * kField) error_to = u32(cap.size() / 2); // the handler's pass
    }
    audio::capture_record(false);
    ASSERT_TRUE(g_done);
    ASSERT_GT(error_to, error_from) << "the error was handled";
    EXPECT_NEAR(double(error_to - error_from) / 48000, 2.0, 0.1);
    EXPECT_EQ(g_late_before, 0u) << "no late refill before the error, beside the load";
    EXPECT_EQ(g_late_end, g_late_after) << "none from a second after it";
    const u32 frames = u32(cap.size() / 2);
    // Silent while the drive reports the error (after the field that found it).
    f64 during = 0;
    for (u32 i = error_from + 2 * kField; i < error_to; ++i) during += std::abs(cap[2 * i]);
    EXPECT_EQ(during, 0.0) << "silent during the error";

    // The source at 48 kHz as the mixer steps through it, looping; per 10 ms block, its energy.
    const std::vector<s16> src = decoded_wind();
    ASSERT_FALSE(src.empty());
    const u64 step = u64(std::llround(double(g_wind.rate) / 48000.0 * 4294967296.0));
    constexpr u32 kBlock = 480;
    std::vector<f64> want_blocks;
    u64 pos = 0;
    for (u32 b = 0; b < frames / kBlock + 1; ++b) {
        f64 e = 0;
        for (u32 i = 0; i < kBlock; ++i, pos += step) {
            const u64 k = (pos >> 32) % src.size();
            const f32 x = src[k] + (src[(k + 1) % src.size()] - src[k]) * (f32(u32(pos)) / 4294967296.0f);
            e += f64(x) * x;
        }
        want_blocks.push_back(e);
    }
    u32 onset = 0;
    while (onset < frames && cap[2 * onset] == 0) ++onset;
    auto got_block = [&](u32 b0) {
        f64 e = 0;
        for (u32 i = b0; i < b0 + kBlock && i < frames; ++i) e += f64(cap[2 * i]) * cap[2 * i];
        return e;
    };
    // Per second, the capture's level against the source's at the same place. During the
    // error the stream plays on muted while its buffer lasts, then holds: after it, the
    // place is found as the shift whose 10 ms envelope matches best (at any gain).
    auto ratio_db = [&](u32 from, s32 shift_blocks) {
        f64 g = 0, w = 0;
        for (u32 b = 0; b < 48000 / kBlock; ++b) {
            g += got_block(from + b * kBlock);
            const s64 wb = s64((from - onset) / kBlock) + b - shift_blocks;
            if (wb >= 0 && size_t(wb) < want_blocks.size()) w += want_blocks[size_t(wb)];
        }
        return 10.0 * std::log10(g / w);
    };
    const f64 gain = ratio_db(onset + 48000, 0);
    for (u32 sec = 1; onset + (sec + 1) * 48000 <= error_from; ++sec)
        EXPECT_NEAR(ratio_db(onset + sec * 48000, 0), gain, 0.5) << "second " << sec;
    s32 best = 0;
    f64 best_err = 1e300;
    for (s32 shift = 0; shift <= s32(3 * 48000 / kBlock); ++shift) {
        f64 err = 0, sum = 0;
        for (u32 b = 0; b < 400; ++b) {
            const u32 at = error_to + 48000 + b * kBlock;
            const s64 wb = s64((at - onset) / kBlock) - shift;
            const f64 d = std::log10(1 + got_block(at)) - std::log10(1 + want_blocks[size_t(wb)]);
            err += d * d;
            sum += d;
        }
        err -= sum * sum / 400;
        if (err < best_err) best_err = err, best = shift;
    }
    EXPECT_GT(best, 0) << "the stream held during the error rather than skipping ahead";
    EXPECT_LT(u32(best) * kBlock, error_to - error_from) << "for no longer than the error";
    EXPECT_LT(best_err, 0.05 * 400) << "the envelope after the error is the source's";
    for (u32 at = error_to + 48000; at + 48000 <= frames - 4 * kField; at += 48000)
        EXPECT_NEAR(ratio_db(at, best), gain, 0.5) << "at " << at / 48000 << " s";
}

} // namespace
