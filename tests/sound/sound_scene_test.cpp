// The sound requests heard through the real main loop on the built-in disc: a top process sets
// up a fight's banks and makes requests at known ticks; the capture back end records what the
// retraces pull, and each sound is compared with its sample as the kit decoded it, scaled by the
// volume chain the requests and the library give.
#include "../kernel/MainFixture.h"
#include "content/sound_disc.h"
#include "kernel/qx_proc.h"
#include "persist/settings.h"
#include "platform/audio/AudioOut.h"
#include "platform/soundkit/Mixer.h"
#include "sound/snd_req.h"
#include "sound/sound.h"
#include "sound/vorqSequence.h"
#include "stage/bgnd.h"

#include <gtest/gtest.h>

#include <cmath>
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

// The scene, one action per tick offset from the first tick with the banks in place.
f32 p_sound_scene() {
    set_game_state(0);
    create_empty_world();
    init_camera();
    set_background_color(24, 32, 56, 255);
    turn_camera_on();
    static qxpdata_plyr one{}, two{};
    p1_char = 3;
    p2_char = 5;
    current_bgnd = 3;
    setup_sound_banks(2);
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

} // namespace
