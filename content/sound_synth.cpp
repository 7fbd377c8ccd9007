/*
 * Synthesises the game's sounds from noise, oscillators and simple filters. synth_row seeds a
 * generator from the request, picks a maker by the kind's name, and then levels the result and
 * fades its edges, or folds it into a seamless loop; music kinds take their own path, which
 * returns stereo. The makers share small building blocks that return float buffers, and add()
 * mixes these at sample offsets. Each random draw advances the one generator passed down by
 * reference, so adding, removing or reordering draws changes everything later in that sound. There
 * is no shared mutable state, so separate rows can be made on separate threads.
 */
#include "content/sound_synth.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace content {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kRate = float(kSynthRate);
using buf = std::vector<float>;

// A 32-bit xorshift generator. Xorshift never leaves state 0, so the seed is multiplied and offset
// first, which gives seed 0 a usable state. Four discarded steps mix the bits of neighbouring
// seeds.
struct rng {
    u32 s;
    explicit rng(u32 seed) : s(seed * 2654435761u + 0x9E3779B9u) {
        for (int i = 0; i < 4; ++i) next();
    }
    u32 next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    // Keeps the top 24 bits, which a float holds exactly, so the result can reach 0 but never
    // rounds up to 1.
    float uni() { return float(next() >> 8) / float(1u << 24); } // 0..1
    float bi() { return uni() * 2.0f - 1.0f; }
    float range(float a, float b) { return a + (b - a) * uni(); }
    // Gives 0 to n - 1. With n = 0 it returns 0 without advancing the generator.
    u32 pick(u32 n) { return n ? next() % n : 0; }
};

// A state-variable filter (Chamberlin), stable up to about a sixth of the rate.
struct svf {
    // The filter's memory. Each continuous signal needs its own svf, because sharing one between
    // signals would mix their histories.
    float lp = 0, bp = 0;
    // Mode 0 is low-pass, 1 band-pass and anything else high-pass. `q` is the damping, so a
    // smaller value rings more sharply.
    float run(float x, float fc, float q, int mode) {
        // The cut-off is clamped at the rate / 6.5, where f is about 0.93. Callers may pass higher
        // values, such as 7000, and get the clamped filter if the rate can't carry them.
        const float f = 2.0f * std::sin(kPi * std::min(fc, kRate / 6.5f) / kRate);
        lp += f * bp;
        const float hp = x - lp - q * bp;
        bp += f * hp;
        return mode == 0 ? lp : mode == 1 ? bp : hp;
    }
};

u32 secs(float s) { return u32(s * kRate); }
// Falls to about 37% after tau and to 5% after three times tau.
float env_exp(float t, float tau) { return std::exp(-t / tau); }

// Mixes x into out from sample `at`, growing out with silence when needed and never shortening it.
// Makers therefore add layers in whichever order suits them, and the latest end sets the length.
void add(buf& out, size_t at, const buf& x, float gain = 1.0f) {
    if (out.size() < at + x.size()) out.resize(at + x.size(), 0.0f);
    for (size_t i = 0; i < x.size(); ++i) out[at + i] += x[i] * gain;
}

void normalise(buf& x, float peak) {
    float m = 0;
    for (float v : x) m = std::max(m, std::fabs(v));
    // Silence is left alone, which avoids dividing by zero.
    if (m > 1e-9f)
        for (float& v : x) v *= peak / m;
}

// Linear fades that bring the first and last samples to exactly 0. Each is cut to the buffer's
// length, and a fade of zero samples skips its loop, so an empty buffer does no harm.
void fade_edges(buf& x, float in_s, float out_s) {
    const size_t a = std::min(x.size(), size_t(secs(in_s)));
    const size_t b = std::min(x.size(), size_t(secs(out_s)));
    for (size_t i = 0; i < a; ++i) x[i] *= float(i) / float(a);
    for (size_t i = 0; i < b; ++i) x[x.size() - 1 - i] *= float(i) / float(b);
}

// Folds the overhang past `length` onto the start with an equal-power cross-fade: played in a
// loop, sample length-1 runs on into what was sample `length`.
void make_loop(buf& x, size_t length) {
    // x must hold at least `length` samples, or the unsigned subtraction wraps. The fade spans the
    // whole overhang but at most half the loop.
    const size_t fade = std::min(x.size() - length, length / 2);
    for (size_t i = 0; i < fade; ++i) {
        const float t = float(i) / float(fade);
        // At i = 0 the sample is purely x[length], the true successor of x[length - 1]; by the end
        // of the fade it is the original again. The squared weights add up to 1, so the noise
        // keeps its loudness across the seam.
        x[i] = x[i] * std::sin(t * kPi / 2) + x[length + i] * std::cos(t * kPi / 2);
    }
    x.resize(length);
}

// Sample count for a duration, rounded up to a multiple of 56: 100 becomes 112, and 112 stays 112.
size_t frames56(float seconds) { return (size_t(seconds * kRate) + 55) / 56 * 56; }

// ---- impacts -------------------------------------------------------------------------------

struct hit_shape {
    // Pitches and cut-offs are in Hz, the taus and the length in seconds. f0 is the pitch on which
    // the thump settles, not the one it starts at.
    float f0, thump_tau, noise_fc, noise_q, noise_tau, noise_gain, length;
};

// The base of most impacts: a sine that drops in pitch, plus low-passed noise, each with its own
// decay.
buf thump_and_noise(const hit_shape& h, rng& r) {
    buf x(secs(h.length));
    svf f;
    float phase = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        const float t = float(i) / kRate;
        // Starts at four times f0 and drops with a 12 ms time constant: a 95 Hz body hit begins at
        // 380 Hz.
        const float pitch = h.f0 * (1.0f + 3.0f * env_exp(t, 0.012f));
        // The phase is accumulated because the pitch changes; sin(2 pi f t) with a moving f would
        // sweep wrongly.
        phase += 2 * kPi * pitch / kRate;
        const float thump = std::sin(phase) * env_exp(t, h.thump_tau);
        const float n = f.run(r.bi(), h.noise_fc * (0.6f + 0.4f * env_exp(t, 0.05f)), h.noise_q, 0);
        // The noise ramps in over a third of a millisecond, so it doesn't begin with a click.
        x[i] = thump + n * h.noise_gain * env_exp(t, h.noise_tau) * std::min(1.0f, t * 3000.0f);
    }
    return x;
}

// Scatters `count` short band-passed noise bursts over the first `span` seconds. The buffer keeps
// its given length, so a burst that starts near the end is cut there.
buf grains(rng& r, u32 count, float span, float fc, float tau, float length) {
    buf x(secs(length));
    for (u32 g = 0; g < count; ++g) {
        const size_t at = secs(r.range(0, span));
        svf f;
        const float gain = r.range(0.3f, 1.0f);
        // A burst stops after six time constants, when it is down to about 0.25%.
        for (size_t i = 0; at + i < x.size() && i < secs(tau * 6); ++i)
            x[at + i] += f.run(r.bi(), fc * r.range(0.8f, 1.2f), 0.5f, 1) * gain *
                         env_exp(float(i) / kRate, tau);
    }
    return x;
}

// Sums decaying sines at the given multiples of base. Each is detuned by up to 2%, so repeated
// strikes differ.
buf ring(const float* partials, u32 count, float base, float tau, float length, rng& r) {
    buf x(secs(length));
    for (u32 p = 0; p < count; ++p) {
        const float fr = base * partials[p] * r.range(0.98f, 1.02f);
        const float amp = 1.0f / float(p + 1);
        for (size_t i = 0; i < x.size(); ++i) {
            const float t = float(i) / kRate;
            // Higher partials die sooner: with tau 0.09, the fourth decays with 0.09 / 2.2, about
            // 0.041 s.
            x[i] += amp * std::sin(2 * kPi * fr * t) * env_exp(t, tau / (1 + 0.4f * p));
        }
    }
    return x;
}

// Noise through a narrow band that slides from one frequency to the other, under a half-sine
// envelope that starts and ends at silence.
buf squelch(rng& r, float from, float to, float length) {
    buf x(secs(length));
    svf f;
    for (size_t i = 0; i < x.size(); ++i) {
        const float t = float(i) / float(x.size());
        x[i] = f.run(r.bi(), from + (to - from) * t, 0.15f, 1) * std::sin(kPi * t) * 0.8f;
    }
    return x;
}

buf droplets(rng& r, u32 count, float span, float length) {
    buf x(secs(length));
    for (u32 d = 0; d < count; ++d) {
        const size_t at = secs(r.range(0, span));
        const float f0 = r.range(900, 2600), dur = r.range(0.01f, 0.035f);
        float phase = 0;
        for (size_t i = 0; at + i < x.size() && i < secs(dur); ++i) {
            const float t = float(i) / kRate;
            // The pitch triples over a drop's life: 1000 Hz rises to 3000 Hz.
            phase += 2 * kPi * f0 * (1 + 2.0f * t / dur) / kRate;
            x[at + i] += std::sin(phase) * env_exp(t, dur / 3) * 0.5f;
        }
    }
    return x;
}

// Layers the blocks above by kind. `v` varies the pitch and brightness of each row by roughly 12
// to 15% either way, so that rows of one kind don't sound alike.
buf make_hit(const std::string& kind, u32 entry, rng& r) {
    const float v = r.range(0.88f, 1.15f);
    static const float metal[] = {1.0f, 2.76f, 5.4f, 8.93f};
    if (kind == "hit_body") return thump_and_noise({95 * v, 0.07f, 1600 * v, 0.6f, 0.045f, 0.9f, 0.4f}, r);
    if (kind == "hit_face") {
        buf x = thump_and_noise({150 * v, 0.05f, 3200 * v, 0.5f, 0.03f, 1.1f, 0.35f}, r);
        add(x, 0, grains(r, 2, 0.004f, 4200, 0.004f, 0.1f), 0.6f);
        return x;
    }
    if (kind == "hit_face_hi") return thump_and_noise({210 * v, 0.04f, 4800 * v, 0.4f, 0.025f, 1.2f, 0.3f}, r);
    if (kind == "hit_highend") {
        buf x = thump_and_noise({290 * v, 0.03f, 5000, 0.3f, 0.02f, 1.3f, 0.3f}, r);
        add(x, 0, grains(r, 3, 0.01f, 4800, 0.003f, 0.1f), 0.7f);
        return x;
    }
    if (kind == "hit_big") {
        buf x = thump_and_noise({58 * v, 0.18f, 1300 * v, 0.7f, 0.09f, 1.0f, 0.75f}, r);
        // tanh squashes the peaks, which makes the hit denser. The final level is set later by
        // synth_row.
        for (float& s : x) s = std::tanh(2.2f * s);
        return x;
    }
    if (kind == "crunch") {
        buf x = thump_and_noise({110 * v, 0.06f, 2200, 0.6f, 0.04f, 0.6f, 0.45f}, r);
        // Higher entries get more cracks: entry 0 has 7 and entry 5 has 12.
        add(x, 0, grains(r, 7 + entry, 0.09f, 2600 * v, 0.006f, 0.45f), 1.2f);
        return x;
    }
    if (kind == "block") {
        buf x = thump_and_noise({140 * v, 0.04f, 2500, 0.5f, 0.02f, 0.8f, 0.45f}, r);
        add(x, 0, ring(metal, 4, 700 * v, 0.09f, 0.45f, r), 0.35f);
        return x;
    }
    if (kind == "hit_wet") {
        buf x = thump_and_noise({130 * v, 0.05f, 2600, 0.5f, 0.03f, 0.9f, 0.5f}, r);
        add(x, secs(0.01f), squelch(r, 2200 * v, 380, 0.22f), 1.0f);
        add(x, secs(0.02f), droplets(r, 5, 0.15f, 0.3f), 0.6f);
        return x;
    }
    if (kind == "stab") {
        buf x = grains(r, 2, 0.005f, 5200, 0.006f, 0.6f);
        add(x, secs(0.02f), squelch(r, 1600 * v, 250, 0.35f), 1.2f);
        add(x, 0, thump_and_noise({80 * v, 0.08f, 900, 0.7f, 0.05f, 0.4f, 0.4f}, r), 0.8f);
        return x;
    }
    if (kind == "fall_body") {
        buf x = thump_and_noise({52 * v, 0.22f, 700, 0.8f, 0.16f, 1.0f, 0.9f}, r);
        add(x, secs(r.range(0.14f, 0.2f)), thump_and_noise({60 * v, 0.1f, 900, 0.8f, 0.08f, 0.8f, 0.4f}, r), 0.45f);
        return x;
    }
    if (kind == "fall_stone") {
        buf x = thump_and_noise({48 * v, 0.25f, 900, 0.8f, 0.3f, 1.0f, 1.2f}, r);
        add(x, secs(0.02f), grains(r, 30, 0.6f, 1800, 0.01f, 1.0f), 0.5f);
        return x;
    }
    if (kind == "wall_crack") {
        buf x = thump_and_noise({45, 0.3f, 1200, 0.7f, 0.25f, 1.0f, 1.3f}, r);
        add(x, 0, grains(r, 25, 0.35f, 3000, 0.008f, 1.3f), 1.0f);
        return x;
    }
    // impact_misc: the other hits in turn.
    static const char* const cycle[] = {"hit_body", "hit_face", "crunch", "block", "hit_big", "hit_face_hi"};
    // Also catches each kind synth_row doesn't know. Entry 8 gives 8 % 6 = 2, a crunch. The
    // recursion ends after one step, because every name in the cycle has its own branch above.
    return make_hit(cycle[entry % 6], entry, r);
}

// Band-passed noise whose centre frequency and loudness rise to a random peak and fall back. The
// kind only replaces the default band, length and damping.
buf make_whoosh(const std::string& kind, rng& r) {
    const float v = r.range(0.85f, 1.2f);
    float lo = 1200, hi = 3500, length = 0.35f, q = 0.5f;
    if (kind == "whoosh_hi") lo = 2000 * v, hi = 5000 * v, length = 0.3f;
    if (kind == "whoosh_lo") lo = 350 * v, hi = 1400 * v, length = 0.5f, q = 0.7f;
    if (kind == "whoosh_weapon") lo = 1500 * v, hi = 4200 * v, length = 0.28f, q = 0.25f;
    if (kind == "whoosh_weapon_big") lo = 600 * v, hi = 2600 * v, length = 0.5f, q = 0.3f;
    if (kind == "whoosh_cloth") lo = 500 * v, hi = 2000 * v, length = r.range(0.3f, 0.6f), q = 0.9f;
    if (kind == "whoosh_metal") lo = 1200 * v, hi = 3800 * v, length = 0.45f, q = 0.3f;
    buf x(secs(length));
    svf f;
    const float peak = r.range(0.35f, 0.5f);
    for (size_t i = 0; i < x.size(); ++i) {
        const float t = float(i) / float(x.size());
        // A triangle from 0 up to 1 at `peak` and back to 0. It steers the band directly and the
        // loudness squared.
        const float shape = t < peak ? t / peak : (1 - t) / (1 - peak);
        const float fc = lo + (hi - lo) * shape;
        float s = f.run(r.bi(), fc, q, 1) * shape * shape;
        // t * length is the time in seconds, so the flutter stays at 28 Hz whatever the random
        // length.
        if (kind == "whoosh_cloth") s *= 0.6f + 0.4f * std::sin(2 * kPi * 28 * t * length);
        x[i] = s;
    }
    if (kind == "whoosh_metal") {
        static const float partials[] = {1.0f, 1.52f, 2.41f, 3.3f};
        buf m = ring(partials, 4, 2100 * v, 0.2f, length + 0.3f, r);
        // The ring starts at the whoosh's loudest moment and outlasts it, so add() lengthens the
        // sound.
        add(x, secs(length * peak), m, 0.25f);
    }
    return x;
}

buf make_foot(u32 bank, u32 entry, rng& r) {
    // Bank 85 gives floor 0 and bank 86 floor 1; other banks use the gritty last form of step().
    const u32 floor = bank - 85;
    // Makes one footfall for the floor. It draws afresh on each call, so the two falls within one
    // sound differ.
    auto step = [&](float gain) {
        if (floor == 0) {
            buf x = thump_and_noise({120 * r.range(0.9f, 1.1f), 0.03f, 2400, 0.6f, 0.025f, 0.9f, 0.2f}, r);
            for (float& s : x) s *= gain;
            return x;
        }
        if (floor == 1) {
            static const float p[] = {1.0f, 1.73f, 2.6f};
            buf x = thump_and_noise({170, 0.02f, 5200, 0.3f, 0.012f, 1.2f, 0.35f}, r);
            add(x, 0, ring(p, 3, 1800 * r.range(0.95f, 1.05f), 0.06f, 0.35f, r), 0.2f);
            for (float& s : x) s *= gain;
            return x;
        }
        buf x = thump_and_noise({85, 0.04f, 900, 0.8f, 0.06f, 0.7f, 0.3f}, r);
        add(x, 0, grains(r, 14, 0.08f, 1500, 0.006f, 0.3f), 0.5f);
        for (float& s : x) s *= gain;
        return x;
    };
    buf x;
    // Entries 0 to 3 are a step with a half-loud echo 30 to 50 ms later, 4 and 5 a scuff leading
    // into a step, and the rest two nearly joined steps over a low thump.
    if (entry <= 3) {
        add(x, 0, step(1.0f));
        add(x, secs(r.range(0.03f, 0.05f)), step(0.5f));
    } else if (entry <= 5) {
        buf scuff(secs(0.14f));
        svf f;
        for (size_t i = 0; i < scuff.size(); ++i)
            scuff[i] = f.run(r.bi(), floor == 1 ? 3500.0f : floor == 0 ? 2000.0f : 1000.0f, 0.6f, 1) *
                       std::sin(kPi * float(i) / float(scuff.size())) * 0.6f;
        add(x, 0, scuff);
        add(x, secs(0.12f), step(1.0f));
    } else {
        add(x, 0, step(1.0f));
        add(x, secs(0.025f), step(0.9f));
        add(x, 0, thump_and_noise({60, 0.12f, 600, 0.8f, 0.08f, 0.8f, 0.4f}, r), 0.8f);
    }
    return x;
}

// ---- voices --------------------------------------------------------------------------------

struct formants {
    float f1, f2, f3;
};

// Formant frequencies in Hz for vowels and for the voiced consonants m, n, l, r and w. Other
// characters get a neutral middle position.
formants vowel_formants(char v) {
    switch (v) {
    case 'a': return {750, 1200, 2500};
    case 'e': return {500, 1800, 2550};
    case 'i': return {300, 2250, 2950};
    case 'o': return {500, 850, 2400};
    case 'u': return {330, 900, 2300};
    case 'y': return {320, 2000, 2800};
    case 'r': return {450, 1250, 1700};
    case 'l': return {380, 1000, 2600};
    case 'm': case 'n': return {280, 1200, 2400};
    case 'w': return {320, 700, 2200};
    default: return {500, 1500, 2500};
    }
}

// One segment of a spoken or cried sound: a formant target, voicing and noise.
struct segment {
    formants f;
    float dur;
    float voiced;  // 0..1
    float noise;   // 0..1 fricative or breath
    float noise_fc;
    float amp;
};

struct voice_shape {
    float f0 = 120;      // base pitch
    float f0_start = 1;  // pitch contour over the whole sound, as ratios
    float f0_end = 1;
    float formant = 1;   // formant scale
    float breath = 0.05f;
    float vibrato = 0;
    float rough = 0;     // pitch jitter, for cries and screams
};

// A source and filter voice: a pulse train, with some breath, drives three parallel band-passes at
// the gliding formants, and separately filtered noise adds consonants. Filters and phase carry
// over between segments, so voiced sounds run into each other.
buf speak(const std::vector<segment>& segs, const voice_shape& v, rng& r) {
    float total = 0;
    for (const segment& s : segs) total += s.dur;
    // The extra 50 ms are never written and remain as a silent tail. An empty segment list gives
    // just that silence.
    buf x(secs(total + 0.05f));
    svf f1, f2, f3, fn;
    float phase = 0;
    size_t at = 0;
    // Starting on the first target avoids a glide from an unrelated vowel at the onset.
    formants cur = segs.empty() ? formants{500, 1500, 2500} : segs[0].f;
    float jitter = 0;
    for (size_t k = 0; k < segs.size(); ++k) {
        const segment& s = segs[k];
        const size_t n = secs(s.dur);
        for (size_t i = 0; i < n && at < x.size(); ++i, ++at) {
            const float t = float(at) / float(x.size());
            // Glide towards the target (about 25 ms).
            const float g = 1.0f - std::exp(-1.0f / (0.025f * kRate));
            // One-pole smoothing per sample. The target includes the voice's formant scale, so the
            // whole tract seems longer or shorter.
            cur.f1 += (s.f.f1 * v.formant - cur.f1) * g;
            cur.f2 += (s.f.f2 * v.formant - cur.f2) * g;
            cur.f3 += (s.f.f3 * v.formant - cur.f3) * g;
            // The jitter is drawn once per 64 samples and held. A new value per sample would turn
            // into hiss instead of roughness.
            if ((at & 63) == 0) jitter = r.bi() * v.rough;
            const float pitch = v.f0 * (v.f0_start + (v.f0_end - v.f0_start) * t) *
                                (1 + v.vibrato * std::sin(2 * kPi * 5.5f * float(at) / kRate)) *
                                (1 + jitter);
            phase += pitch / kRate;
            if (phase >= 1) phase -= 1;
            // A glottal pulse: a skewed rise and a quick fall.
            const float glottal = phase < 0.6f ? std::sin(kPi * phase / 0.6f) * std::sin(kPi * phase / 0.6f) : 0.0f;
            // The pulse averages 0.5 over 60% of the cycle, which is 0.3 over all of it.
            // Subtracting 0.3 removes that constant offset before the filters.
            const float src = (glottal - 0.3f) * s.voiced + r.bi() * (v.breath + 0.0f) * s.voiced;
            const float y = f1.run(src, cur.f1, 0.12f, 1) * 1.0f + f2.run(src, cur.f2, 0.1f, 1) * 0.6f +
                            f3.run(src, cur.f3, 0.08f, 1) * 0.3f;
            const float fric = fn.run(r.bi(), s.noise_fc, 0.4f, 1) * s.noise;
            // Soft edges per segment.
            const float edge = std::min(1.0f, std::min(float(i), float(n - i)) / (0.008f * kRate));
            // Only unvoiced segments get the 8 ms edges. Fading voiced ones as well would put a
            // gap between neighbouring vowels.
            x[at] = (y + fric) * s.amp * (s.voiced > 0 ? 1.0f : edge);
        }
    }
    return x;
}

// The zero test is needed because strchr also finds the terminator, and callers pass p[1] at the
// end of the string.
bool is_vowel(char c) { return c && std::strchr("aeiouy", c) != nullptr; }

// Letters to segments: vowels long (longer at the start of a word), consonants short.
std::vector<segment> spell(const char* words) {
    // Expects lower-case letters and spaces; other characters add no segment. "fight" becomes a
    // hiss for f, a short i (the f already used up the word start), nothing for gh, then a gap and
    // a burst for t.
    std::vector<segment> s;
    bool word_start = true;
    for (const char* p = words; *p; ++p) {
        char c = *p;
        // A few spellings of English: "gh" is silent, "ck" and a hard "c" are a "k".
        if (c == 'g' && p[1] == 'h') {
            ++p;
            continue;
        }
        if (c == 'c') c = p[1] == 'e' || p[1] == 'i' || p[1] == 'y' ? 's' : 'k';
        // In "ck" the c has just become a k, so it is dropped here and the following k sounds
        // once.
        if (c == 'k' && p[1] == 'k') continue;
        if (c == ' ') {
            s.push_back({{500, 1500, 2500}, 0.06f, 0, 0, 1000, 0});
            word_start = true;
            continue;
        }
        if (is_vowel(c)) {
            // Two vowels in a row are spoken as one glide: the second gets a shorter segment and
            // is skipped by the loop.
            const bool diph = is_vowel(p[1]);
            s.push_back({vowel_formants(c), word_start ? 0.12f : 0.085f, 1, 0, 1000, 1.0f});
            if (diph) {
                s.push_back({vowel_formants(p[1]), 0.07f, 1, 0, 1000, 0.9f});
                ++p;
            }
        } else if (std::strchr("mnlrw", c)) {
            s.push_back({vowel_formants(c), 0.07f, 1, 0, 1000, 0.5f});
        } else if (std::strchr("vzj", c)) {
            s.push_back({{300, 1500, 2500}, 0.07f, 0.6f, 0.35f, c == 'v' ? 3500.0f : 5000.0f, 0.7f});
        } else if (std::strchr("sfx", c)) {
            const bool sh = c == 's' && p[1] == 'h';
            s.push_back({{400, 1600, 2600}, 0.07f, 0, 0.7f, sh ? 3200.0f : c == 'f' ? 4500.0f : 6500.0f, 0.8f});
            if (sh) ++p;
        } else if (c == 'h') {
            s.push_back({{500, 1500, 2500}, 0.05f, 0, 0.35f, 1800, 0.6f});
        } else if (std::strchr("ptkq", c)) {
            // A stop consonant is 40 ms of closed silence and then a 25 ms burst; without the gap
            // it would sound like a hiss.
            s.push_back({{500, 1500, 2500}, 0.04f, 0, 0, 1000, 0});
            s.push_back({{500, 1700, 2500}, 0.025f, 0, 0.9f, c == 'p' ? 1200.0f : c == 't' ? 4500.0f : 2500.0f, 1.0f});
        } else if (std::strchr("bdg", c)) {
            s.push_back({{250, 1500, 2500}, 0.03f, 0.5f, 0, 1000, 0.3f});
            s.push_back({{400, 1600, 2500}, 0.02f, 0.8f, 0.4f, c == 'b' ? 1200.0f : 3000.0f, 0.7f});
        }
        word_start = false;
    }
    return s;
}

void reverb(buf& x, float mix, float room) {
    static const size_t delays[] = {1557, 1617, 1491, 1422};
    // Lengthens the sound by `room` seconds to hold the tail. Callers that fade the end must do so
    // afterwards.
    x.resize(x.size() + secs(room), 0.0f);
    buf wet(x.size(), 0.0f);
    for (size_t d : delays) {
        // One feedback delay per length. The lengths differ, so the echoes don't pile up at the
        // same times. Each pass keeps 78%, so a click returns at 0.25, then 0.195, then 0.152
        // before `mix` is applied.
        buf line(d, 0.0f);
        size_t at = 0;
        for (size_t i = 0; i < x.size(); ++i) {
            const float out = line[at];
            line[at] = x[i] + out * 0.78f;
            at = (at + 1) % d;
            wet[i] += out * 0.25f;
        }
    }
    for (size_t i = 0; i < x.size(); ++i) x[i] += wet[i] * mix;
}

buf make_speech(const char* words, u32 row, rng& r) {
    voice_shape v;
    // Three pitches in turn by row: 88, 92 and 96 Hz.
    v.f0 = 88 + float(row % 3) * 4;
    v.f0_start = 1.25f;
    v.f0_end = 0.85f;
    v.formant = 0.92f;
    v.breath = 0.03f;
    v.vibrato = 0.01f;
    // A row without a phrase says "fight".
    buf x = speak(spell(words ? words : "fight"), v, r);
    // Levelling before the tanh gives every phrase the same amount of saturation.
    normalise(x, 1.0f);
    for (float& s : x) s = std::tanh(1.8f * s);
    reverb(x, 0.3f, 0.2f);
    return x;
}

// A voice set's cries: the category follows the voice numbers the call tables use.
buf make_voice(u32 set, u32 entry, rng& r, float pitch_scale = 1.0f) {
    voice_shape v;
    v.f0 = synth_voice_pitch(set) * pitch_scale;
    // The formant scale varies with the set and rises by 0.15 for voices above 180 Hz. Set 7 at
    // 185 Hz gets 0.85 + 0.04 + 0.15 = 1.04.
    v.formant = 0.85f + 0.04f * float(set % 6) + (v.f0 > 180 ? 0.15f : 0.0f);
    v.breath = 0.08f;
    const char vowels[] = "aaoeu";
    // Drawn before the branches, so the generator moves on even for cries with a fixed vowel. "a"
    // stands twice in the list and is twice as likely.
    const char vw = vowels[r.pick(5)];
    std::vector<segment> segs;
    auto h = [&](float d) { segs.push_back({{500, 1500, 2500}, d, 0, 0.5f, 1600, 0.6f}); };
    auto vow = [&](char c, float d, float amp = 1.0f) { segs.push_back({vowel_formants(c), d, 1, 0.05f, 1000, amp}); };
    // The tests run in order, so entries 52 and 53 are taken here and don't reach the later "<=
    // 57" branch.
    if (entry <= 4 || (entry >= 52 && entry <= 53)) { // quick yell, throw
        h(0.03f);
        vow(vw, r.range(0.15f, 0.25f));
        v.f0_start = 1.3f, v.f0_end = 0.9f, v.rough = 0.02f;
    } else if (entry <= 11) { // long and special yells
        h(0.04f);
        vow('a', 0.65f);
        vow('o', 0.1f, 0.6f);
        v.f0_start = 1.1f, v.f0_end = 1.4f, v.rough = 0.03f, v.vibrato = 0.02f;
    } else if (entry <= 36) { // hit cries: small, medium, hard
        // Entries 20 to 30 count as hard: 0.12 s longer, starting at 1.7 times the base pitch
        // instead of 1.4, and twice as rough.
        const float hard = entry >= 20 && entry <= 30 ? 1.0f : 0.0f;
        vow(entry >= 23 && entry <= 30 ? 'u' : vw, r.range(0.12f, 0.22f) + 0.12f * hard);
        h(0.05f);
        v.f0_start = 1.4f + 0.3f * hard, v.f0_end = 0.8f, v.rough = 0.04f + 0.04f * hard;
    } else if (entry <= 44) { // landing on the front: a groan
        vow('u', 0.1f, 0.6f);
        vow('o', r.range(0.35f, 0.5f));
        v.f0_start = 1.0f, v.f0_end = 0.7f, v.rough = 0.05f;
    } else if (entry <= 48) { // jump grunt, landing
        vow('u', 0.12f);
        h(0.04f);
        v.f0_start = entry <= 46 ? 1.2f : 0.9f, v.f0_end = 0.95f;
    } else if (entry <= 51) { // grab: a strained hold
        segs.push_back({vowel_formants('r'), 0.3f, 1, 0.2f, 1200, 0.8f});
        v.f0_start = 1.0f, v.f0_end = 1.1f, v.rough = 0.06f;
    } else if (entry <= 57) { // thrown, tripped
        h(0.03f);
        vow('o', 0.12f);
        vow('a', r.range(0.3f, 0.45f));
        v.f0_start = 1.2f, v.f0_end = 1.6f, v.rough = 0.03f;
    } else if (entry == 58) { // the death scream
        h(0.05f);
        vow('a', 1.4f);
        vow('o', 0.35f, 0.7f);
        vow('u', 0.25f, 0.4f);
        v.f0_start = 1.7f, v.f0_end = 0.75f, v.rough = 0.05f, v.vibrato = 0.03f;
    } else { // a taunting laugh
        // Four puffs of breath, each followed by a short "a", under a slowly falling pitch.
        for (int k = 0; k < 4; ++k) {
            h(0.05f);
            vow('a', 0.1f);
        }
        v.f0_start = 1.2f, v.f0_end = 1.0f;
    }
    buf x = speak(segs, v, r);
    for (float& s : x) s = std::tanh(1.5f * s);
    return x;
}

buf make_move_fx(u32 bank, u32 entry, rng& r) {
    // Neighbouring entries rotate through the four families: bank 50, entry 3 gives 53 % 4 = 1,
    // fire.
    const u32 family = (bank + entry) % 4;
    buf x;
    if (family == 0) { // a zap: a falling FM sweep with a buzz
        x.resize(secs(r.range(0.35f, 0.7f)));
        float pc = 0, pm = 0;
        const float top = r.range(1500, 3000), index = r.range(2, 6);
        for (size_t i = 0; i < x.size(); ++i) {
            const float t = float(i) / float(x.size());
            const float fc = top * (1 - 0.8f * t);
            pm += 2 * kPi * fc * 0.5f / kRate;
            // The modulator runs at half the falling carrier and its depth shrinks with time, so
            // the zap starts harsh and ends as a plain tone.
            pc += 2 * kPi * fc / kRate + index * (1 - t) * std::sin(pm) * 0.05f;
            x[i] = std::sin(pc) * (1 - t) * (1 - t) + r.bi() * 0.1f * (1 - t);
        }
    } else if (family == 1) { // fire: a roar and crackles
        x.resize(secs(r.range(0.6f, 1.1f)));
        svf f;
        for (size_t i = 0; i < x.size(); ++i) {
            const float t = float(i) / float(x.size());
            x[i] = f.run(r.bi(), 400 + 900 * t, 0.5f, 0) * std::sin(kPi * t) * 1.5f;
        }
        add(x, 0, grains(r, 25, float(x.size()) / kRate * 0.9f, 3000, 0.003f, float(x.size()) / kRate), 0.8f);
    } else if (family == 2) { // ice: inharmonic chimes
        static const float p[] = {1.0f, 2.32f, 4.25f, 6.63f};
        const u32 strikes = 2 + r.pick(3);
        // The strikes come 70 ms apart and each rings for 0.7 s, so they overlap. add() grows x as
        // needed.
        for (u32 s = 0; s < strikes; ++s)
            add(x, secs(0.07f * s), ring(p, 4, r.range(1400, 2600), 0.25f, 0.7f, r), 0.6f);
        add(x, 0, grains(r, 6, 0.1f, 6000, 0.004f, 0.3f), 0.3f);
    } else { // shimmer: detuned partials under a quickening tremolo
        x.resize(secs(r.range(0.8f, 1.3f)));
        const float base = r.range(500, 900);
        for (size_t i = 0; i < x.size(); ++i) {
            const float t = float(i) / kRate, u = float(i) / float(x.size());
            float s = 0;
            // Partial k is stretched by 0.3% times k, so the fifth lies 1.5% sharp and the sum
            // beats slowly.
            for (int k = 1; k <= 5; ++k) s += std::sin(2 * kPi * base * k * (1 + 0.003f * k) * t) / float(k);
            x[i] = s * std::sin(kPi * u) * (0.6f + 0.4f * std::sin(2 * kPi * (6 + 20 * u) * t));
        }
    }
    return x;
}

// An eye laser: a bright beam tone (two detuned saws an octave over a sine, with a fast
// vibrato) that ignites with a rising chirp, crackles with searing noise and dies away.
buf make_eye_laser(rng& r) {
    buf x(secs(r.range(1.1f, 1.4f)));
    const float base = r.range(880, 1100);
    float p1 = 0, p2 = 0, p3 = 0;
    svf hiss;
    for (size_t i = 0; i < x.size(); ++i) {
        const float t = float(i) / kRate, u = float(i) / float(x.size());
        // The beam starts an octave low and reaches its pitch after 80 ms.
        const float chirp = t < 0.08f ? 0.5f + 0.5f * t / 0.08f : 1.0f;
        const float f = base * chirp * (1.0f + 0.015f * std::sin(2 * kPi * 31.0f * t));
        p1 += f / kRate, p2 += f * 1.007f / kRate, p3 += 0.5f * f / kRate;
        // Each fractional part runs from 0 to 1, so subtracting 1 from the two centres the sum on
        // zero.
        const float saw = (p1 - std::floor(p1)) + (p2 - std::floor(p2)) - 1.0f;
        // A 20 ms attack, full level up to 70% of the length, then a straight fall to silence.
        const float env = std::min(1.0f, t / 0.02f) * (u < 0.7f ? 1.0f : (1.0f - u) / 0.3f);
        const float sear = hiss.run(r.bi(), 5000, 0.4f, 1) * (0.25f + 0.2f * std::sin(2 * kPi * 13.0f * t));
        x[i] = env * (0.45f * saw + 0.35f * std::sin(2 * kPi * p3) + sear);
    }
    add(x, 0, grains(r, 18, float(x.size()) / kRate * 0.8f, 4000, 0.002f, float(x.size()) / kRate), 0.5f);
    return x;
}

// The boss's chains: links clanking against each other (short inharmonic rings at uneven
// times, each rattle its own rhythm and pitch) over a scrape of metal grains.
buf make_chain_rattle(u32 entry, rng& r) {
    static const float p[] = {1.0f, 2.76f, 5.40f, 8.93f};
    buf x;
    // Five to nine links.
    const u32 links = 5 + r.pick(5);
    float at = 0;
    for (u32 k = 0; k < links; ++k) {
        // The gaps add up, which gives each rattle an uneven rhythm. The final `at` then sets how
        // long the scrape below lasts.
        at += r.range(0.025f, 0.09f);
        add(x, secs(at), ring(p, 4, r.range(1900, 3400) * (1 + 0.06f * float(entry)), 0.05f, 0.25f, r),
            r.range(0.35f, 0.8f));
    }
    add(x, 0, grains(r, 40, at + 0.1f, 5200, 0.002f, at + 0.2f), 0.35f);
    return x;
}

// The boss's roar: a low, rough voice (a saw near 70 Hz whose pitch swells and sags, through
// two formants) over a rasp of band-passed noise, saturated.
buf make_boss_roar(u32 entry, rng& r) {
    // Lasts 1.6, 1.9 or 2.2 s, depending on the entry.
    const float length = 1.6f + 0.3f * float(entry % 3);
    buf x(secs(length));
    svf f1, f2, fn;
    float phase = 0;
    const float base = r.range(62, 78);
    for (size_t i = 0; i < x.size(); ++i) {
        const float t = float(i) / float(x.size());
        // The pitch swells by 35% towards the middle. The small random term is drawn for each
        // sample and roughens the saw.
        const float hz = base * (1 + 0.35f * std::sin(kPi * t) + 0.03f * r.bi());
        phase += hz / kRate;
        phase -= std::floor(phase);
        const float saw = 2 * phase - 1;
        const float voiced = f1.run(saw, 480, 0.3f, 1) + 0.6f * f2.run(saw, 1050, 0.35f, 1);
        const float rasp = fn.run(r.bi(), 700 + 500 * t, 0.6f, 1);
        const float env = std::min(1.0f, t * 12) * std::pow(1 - t, 0.6f);
        // The envelope is applied inside the tanh, so the loud middle distorts while the fading
        // end turns cleaner.
        x[i] = std::tanh(1.8f * (voiced + 0.4f * rasp) * env);
    }
    return x;
}

// ---- small musical sounds ------------------------------------------------------------------

float midi_hz(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

// A bell-like or plucked tone.
// The projectiles' throws: a fire ball leaving the hand (a roar whose band rises as it flies
// off, with crackles), a bolt (a rising FM chirp that snaps into a buzz), ice striking (a snap
// and bright rings) and a blood ball (a wet squelch and a spatter).
buf make_throw(const std::string& kind, rng& r) {
    buf x;
    if (kind == "throw_fire") {
        x.resize(secs(0.9f));
        svf f;
        for (size_t i = 0; i < x.size(); ++i) {
            const float t = float(i) / float(x.size());
            // The cut-off climbs from 300 to 1200 Hz, fast at first. The square root moves the
            // loudest point to a quarter of the way, so the roar bursts out and then trails off.
            x[i] = f.run(r.bi(), 300 + 1800 * t * (1 - 0.5f * t), 0.6f, 0) * std::sin(kPi * std::sqrt(t)) * 1.6f;
        }
        add(x, 0, grains(r, 30, 0.8f, 3500, 0.003f, 0.9f), 0.7f);
    } else if (kind == "throw_zap") {
        x.resize(secs(0.6f));
        float pc = 0, pm = 0;
        for (size_t i = 0; i < x.size(); ++i) {
            const float t = float(i) / float(x.size());
            // Rises from 600 Hz to about 2850 in the first quarter, then sinks from 2800 to 1540.
            // The two formulas nearly meet at 0.25, so the phase rate barely jumps.
            const float fc = t < 0.25f ? 600 + 9000 * t : 2800 * (1 - 0.6f * (t - 0.25f));
            pm += 2 * kPi * 90 / kRate;
            pc += 2 * kPi * fc / kRate + 0.4f * std::sin(pm);
            const float env = t < 0.05f ? t / 0.05f : (1 - t) * (1 - t);
            // Adding the sign of the sine mixes in a square wave, which gives the buzz.
            x[i] = (std::sin(pc) + 0.35f * (std::sin(pc) > 0 ? 1.0f : -1.0f)) * env + r.bi() * 0.15f * env;
        }
    } else if (kind == "throw_ice") {
        // A crack of splitting ice: a sharp noise snap, then bright inharmonic rings.
        static const float p[] = {1.0f, 2.32f, 4.25f, 6.63f};
        x.resize(secs(0.08f));
        svf f;
        for (size_t i = 0; i < x.size(); ++i) {
            const float t = float(i) / float(x.size());
            x[i] = f.run(r.bi(), 5200, 0.4f, 0) * (1 - t) * (1 - t) * 1.4f;
        }
        for (u32 s = 0; s < 3; ++s)
            add(x, secs(0.02f + 0.05f * float(s)), ring(p, 4, r.range(1800, 3200), 0.2f, 0.6f, r), 0.5f);
        add(x, 0, grains(r, 12, 0.25f, 7000, 0.003f, 0.4f), 0.35f);
    } else {
        x = squelch(r, 1100, 180, 0.4f);
        add(x, secs(0.05f), droplets(r, 10, 0.3f, 0.5f), 0.7f);
    }
    return x;
}

// Timbre 0 is a sine with its octave, 1 a bell whose 2.76 partial dies sooner, and anything else a
// square wave. Each has a 2.5 ms attack, then decays with tau.
buf tone(float hz, float dur, float tau, int timbre) {
    buf x(secs(dur));
    for (size_t i = 0; i < x.size(); ++i) {
        const float t = float(i) / kRate;
        const float e = env_exp(t, tau) * std::min(1.0f, t * 400.0f);
        float s = 0;
        if (timbre == 0) s = std::sin(2 * kPi * hz * t) + 0.3f * std::sin(4 * kPi * hz * t);
        else if (timbre == 1) s = std::sin(2 * kPi * hz * t) + 0.5f * std::sin(2 * kPi * hz * 2.76f * t) * env_exp(t, tau * 0.4f);
        else s = (std::fmod(hz * t, 1.0f) < 0.5f ? 0.5f : -0.5f);
        x[i] = s * e;
    }
    return x;
}

// A brass-like note: saws through an opening low-pass.
// Three saws a little apart in pitch; `ph` holds their phases.
float three_saws(float* ph, float hz, float detune) {
    // Advances the caller's phases, so the same array must be passed for a note's every sample. At
    // 100 Hz with a detune of 0.004 the saws run at 99.6, 100 and 100.4 Hz. The sum reaches 3 at
    // most, and callers scale it down.
    float s = 0;
    for (int k = 0; k < 3; ++k) {
        ph[k] += hz * (1 + detune * float(k - 1)) / kRate;
        ph[k] -= std::floor(ph[k]);
        s += ph[k] * 2 - 1;
    }
    return s;
}

buf brass(float hz, float dur) {
    buf x(secs(dur));
    svf f;
    // Spread starting phases keep the three saws from beginning in step as one loud edge.
    float ph[3] = {0, 0.33f, 0.66f};
    for (size_t i = 0; i < x.size(); ++i) {
        const float t = float(i) / kRate;
        const float s = three_saws(ph, hz, 0.004f);
        const float e = std::min(1.0f, t / 0.04f) * (t > dur - 0.08f ? std::max(0.0f, (dur - t) / 0.08f) : 1.0f);
        // The cut-off opens from 600 to 3100 Hz over the first 0.1 s, which gives the note its
        // brassy attack.
        x[i] = f.run(s, 600 + 2500 * std::min(1.0f, t / 0.1f), 0.5f, 0) * e * 0.4f;
    }
    return x;
}

buf make_ui(const std::string& kind, u32 entry, rng& r) {
    buf x;
    if (kind == "ui_click") {
        add(x, 0, tone(1800 + 60.0f * float(entry % 5), 0.05f, 0.012f, 0));
        add(x, 0, grains(r, 1, 0.0f, 5000, 0.001f, 0.02f), 0.5f);
    } else if (kind == "ui_confirm") {
        add(x, 0, tone(midi_hz(88), 0.4f, 0.12f, 1));
        add(x, secs(0.07f), tone(midi_hz(95), 0.45f, 0.15f, 1));
    } else if (kind == "ui_cancel") {
        add(x, 0, tone(midi_hz(79), 0.25f, 0.07f, 0));
        add(x, secs(0.08f), tone(midi_hz(72), 0.3f, 0.09f, 0));
    } else if (kind == "ui_coin") {
        add(x, 0, tone(midi_hz(83), 0.08f, 0.5f, 2));
        add(x, secs(0.08f), tone(midi_hz(88), 0.4f, 0.15f, 2));
    } else { // ui_cue, game_cue: short pentatonic figures
        static const int penta[] = {0, 2, 4, 7, 9, 12, 14, 16};
        const float root = 72 + float(entry % 5);
        // One to four notes by entry, each drawn at random from the scale over a root that also
        // depends on the entry.
        const u32 notes = 1 + entry % 4;
        for (u32 k = 0; k < notes; ++k)
            add(x, secs(0.09f * k), tone(midi_hz(root + float(penta[r.pick(8)])), 0.3f, 0.08f, kind == "game_cue" ? 2 : 1), 0.8f);
    }
    return x;
}

buf make_fanfare(u32 entry, float seconds) {
    buf x;
    const float root = 55 + float(entry % 5);
    static const int steps[] = {0, 4, 7, 12};
    // Everything is placed in sixths of the length. With 2.5 s a beat is 0.417 s: three rising
    // notes start 0.21 s apart, and the chord enters at 0.625 s and ends at about 2.29 s.
    const float beat = seconds / 6.0f;
    for (int k = 0; k < 3; ++k) add(x, secs(beat * 0.5f * k), brass(midi_hz(root + steps[k]), beat * 0.5f), 0.8f);
    for (int s : {0, 7, 12, 16}) add(x, secs(beat * 1.5f), brass(midi_hz(root + s), beat * 4.0f), 0.6f);
    add(x, secs(beat * 1.5f), tone(midi_hz(root - 12), beat * 4, 1.0f, 1), 0.4f);
    return x;
}

// ---- ambience ------------------------------------------------------------------------------

// Continuous noise textures, one value per sample from slow periodic controls, so that the
// cross-faded wrap sits inside the same texture.
buf noise_bed(rng& r, float seconds, float fc, float q, int mode, float swell_hz, float depth) {
    buf x(secs(seconds));
    svf f;
    const float ph = r.uni() * 2 * kPi;
    for (size_t i = 0; i < x.size(); ++i) {
        const float t = float(i) / kRate;
        // The two slow sines have unrelated rates, so the swell doesn't pulse evenly. `m` stays
        // within 1 plus or minus depth and moves both loudness and cut-off.
        const float m = 1 + depth * std::sin(2 * kPi * swell_hz * t + ph) * std::sin(2 * kPi * swell_hz * 0.37f * t);
        x[i] = f.run(r.bi(), fc * (0.7f + 0.3f * m), q, mode) * m;
    }
    return x;
}

// A soul's whisper: breath through two drifting vowel formants in a few soft syllables, under a
// faint falling moan, in a wide room.
buf soul_whisper(u32 entry, rng& r) {
    const float seconds = 1.6f + 0.25f * float(entry % 3);
    buf x(secs(seconds));
    svf a, b;
    const float f1 = 550 + 140 * float(entry % 4), f2 = 1800 + 350 * float(entry % 3);
    const float rate = 2.0f + 0.4f * float(entry % 2), ph = r.uni() * 2 * kPi;
    for (size_t i = 0; i < x.size(); ++i) {
        const float t = float(i) / kRate;
        const float syllable = 0.5f - 0.5f * std::cos(2 * kPi * rate * t + ph);
        const float n = r.bi();
        const float v = a.run(n, f1 * (1 + 0.3f * std::sin(2 * kPi * 1.3f * t)), 0.15f, 1) +
                        0.6f * b.run(n, f2 * (1 + 0.2f * std::sin(2 * kPi * 0.9f * t + 1)), 0.12f, 1);
        // The phase is 240t - 50t squared, so the pitch heard is 240 - 100t: it falls from 240 Hz
        // to 80 Hz by 1.6 s.
        const float moan = 0.12f * std::sin(2 * kPi * (240 - 50 * t) * t);
        x[i] = (v + moan) * syllable * syllable;
    }
    reverb(x, 0.4f, 0.85f);
    // Done after the reverb, because the fade has to cover the tail the reverb added.
    fade_edges(x, 0.2f, 0.6f);
    return x;
}

// `seconds` sets the length of the beds and the density of their layers. Drips, creaks and birds
// use fixed lengths and ignore it.
buf make_ambience(const std::string& kind, u32 entry, rng& r, float seconds) {
    buf x;
    if (kind == "amb_wind_loop" || kind == "amb_gust") {
        x = noise_bed(r, seconds, 700, 0.35f, 1, kind == "amb_gust" ? 0.25f : 0.09f, 0.8f);
        if (kind == "amb_gust") fade_edges(x, seconds * 0.4f, seconds * 0.5f);
    } else if (kind == "amb_rain_loop") {
        x = noise_bed(r, seconds, 5000, 0.7f, 2, 0.05f, 0.2f);
        for (float& s : x) s *= 0.4f;
        add(x, 0, droplets(r, u32(seconds * 60), seconds, seconds), 0.5f);
    } else if (kind == "amb_hail_loop" || kind == "amb_hail_burst") {
        x = noise_bed(r, seconds, 3000, 0.6f, 2, 0.07f, 0.3f);
        for (float& s : x) s *= 0.25f;
        add(x, 0, grains(r, u32(seconds * (kind == "amb_hail_burst" ? 120 : 50)), seconds, 4200, 0.003f, seconds), 1.0f);
        if (kind == "amb_hail_burst") fade_edges(x, 0.2f, 0.8f);
    } else if (kind == "thunder") {
        x = thump_and_noise({40, 0.6f, 300, 0.9f, 1.2f, 1.4f, seconds}, r);
        add(x, 0, grains(r, 12, 0.25f, 2500, 0.02f, seconds), 0.6f);
        svf f;
        // A low-pass takes the edge off the cracks, then tanh thickens the rumble. One filter runs
        // through the whole buffer.
        for (size_t i = 0; i < x.size(); ++i) x[i] = std::tanh(1.5f * f.run(x[i], 1800, 0.7f, 0));
    } else if (kind == "amb_fire_loop") { // a roaring fire: a low rumble, crackle and pops
        x = noise_bed(r, seconds, 380, 0.5f, 0, 0.13f, 0.45f);
        for (float& s : x) s *= 0.55f;
        add(x, 0, grains(r, u32(seconds * 70), seconds, 5200, 0.0025f, seconds), 0.55f);
        add(x, 0, grains(r, u32(seconds * 9), seconds, 1800, 0.012f, seconds), 0.7f);
    } else if (kind == "amb_lava_loop" || kind == "amb_bubble") {
        x = noise_bed(r, seconds, 180, 0.5f, 0, 0.1f, 0.5f);
        for (u32 b = 0; b < u32(seconds * (kind == "amb_bubble" ? 6 : 3)); ++b) {
            buf bub(secs(0.12f));
            const float f0 = r.range(120, 380);
            float ph = 0;
            for (size_t i = 0; i < bub.size(); ++i) {
                const float t = float(i) / kRate;
                ph += 2 * kPi * f0 * (1 + 3 * t) / kRate;
                bub[i] = std::sin(ph) * env_exp(t, 0.03f);
            }
            // The latest start leaves room for the 0.12 s bubble, so the bed isn't lengthened.
            // `seconds` must exceed 0.12.
            add(x, secs(r.range(0, seconds - 0.12f)), bub, 0.6f);
        }
    } else if (kind == "amb_water_loop") {
        x = noise_bed(r, seconds, 900, 0.6f, 0, 0.12f, 0.9f);
        add(x, 0, droplets(r, u32(seconds * 3), seconds, seconds), 0.3f);
    } else if (kind == "amb_chimes_loop" || kind == "amb_chime") {
        static const float p[] = {1.0f, 2.0f, 2.76f, 5.4f};
        static const int scale[] = {0, 3, 5, 7, 10, 12, 15};
        const u32 count = kind == "amb_chime" ? 1 + entry % 3 : u32(seconds * 1.5f);
        for (u32 c = 0; c < count; ++c)
            add(x, secs(kind == "amb_chime" ? 0.15f * c : r.range(0, seconds - 0.5f)),
                ring(p, 4, midi_hz(76 + float(scale[r.pick(7)])), 0.9f, 2.5f, r), 0.4f);
        if (kind == "amb_chimes_loop") add(x, 0, noise_bed(r, seconds, 500, 0.5f, 1, 0.05f, 0.5f), 0.2f);
    } else if (kind == "amb_drums_loop") {
        // Whole bars of toms and kick at 100 beats a minute.
        const float beat = 0.6f;
        // The drum loop asks for 19.2 + 1.5 = 20.7 s. At 2.4 s a bar that is 8 whole bars, exactly
        // the 19.2 s the loop keeps; the overhang holds only ringing drums and reverb.
        const u32 bars = u32(seconds / (beat * 4));
        // One bar in sixteenths: 0 is a rest, 1 the 55 Hz drum, 2 the 110 Hz and 3 the 150 Hz one.
        static const int pattern[16] = {1, 0, 2, 0, 3, 0, 2, 2, 1, 0, 2, 3, 0, 3, 2, 0};
        for (u32 b = 0; b < bars; ++b)
            for (u32 s = 0; s < 16; ++s) {
                const int hit = pattern[s];
                if (!hit) continue;
                const float f0 = hit == 1 ? 55.0f : hit == 2 ? 110.0f : 150.0f;
                add(x, secs((b * 16 + s) * beat / 4),
                    thump_and_noise({f0 * r.range(0.97f, 1.03f), hit == 1 ? 0.25f : 0.15f, 600, 0.8f, 0.05f, 0.4f, 0.6f}, r),
                    hit == 1 ? 1.0f : 0.7f);
            }
        reverb(x, 0.3f, 0.8f);
    } else if (kind == "amb_crowd_loop") {
        x = noise_bed(r, seconds, 800, 0.7f, 1, 0.1f, 0.3f);
        for (float& s : x) s *= 0.3f;
        const u32 talkers = 24;
        for (u32 k = 0; k < talkers; ++k) {
            voice_shape v;
            v.f0 = r.range(90, 230);
            v.formant = r.range(0.9f, 1.15f);
            v.breath = 0.2f;
            v.rough = 0.02f;
            std::vector<segment> segs;
            float total = 0;
            // Only the vowels count towards `total`, so the pauses make a talker run past
            // `seconds` and lengthen the buffer. make_loop cross-fades what it can of that and
            // drops the rest.
            while (total < seconds - 1) {
                const char vw = "aeiou"[r.pick(5)];
                const float d = r.range(0.08f, 0.2f);
                segs.push_back({vowel_formants(vw), d, 1, 0.1f, 1000, r.range(0.3f, 1.0f)});
                if (r.uni() < 0.3f) segs.push_back({{500, 1500, 2500}, r.range(0.1f, 0.4f), 0, 0, 1000, 0});
                total += d;
            }
            // Unrelated voices add up in power, so dividing by the square root of their number
            // keeps the crowd's level steady: 0.5 / 4.9 is about 0.1 each.
            add(x, 0, speak(segs, v, r), 0.5f / std::sqrt(float(talkers)));
        }
    } else if (kind == "amb_drip") {
        x = droplets(r, 1 + entry % 2, 0.3f, 0.6f);
        reverb(x, 0.5f, 0.8f);
    } else if (kind == "amb_creak") {
        x.resize(secs(1.2f));
        svf f;
        float ph = 0;
        for (size_t i = 0; i < x.size(); ++i) {
            const float t = float(i) / float(x.size());
            ph += (30 + 50 * std::sin(kPi * t)) / kRate;
            // A pulse covering the first 5% of each cycle, at 30 to 80 cycles a second, strikes a
            // sharply tuned filter. The slow single knocks are what makes it creak.
            const float pulse = ph - std::floor(ph) < 0.05f ? 1.0f : 0.0f;
            if (ph >= 1) ph -= 1;
            x[i] = f.run(pulse, 900, 0.1f, 1) * std::sin(kPi * t);
        }
    } else { // amb_bird
        for (u32 c = 0; c < 2 + entry % 3; ++c) {
            buf chirp(secs(0.09f));
            const float f0 = r.range(2500, 4200);
            float ph = 0;
            for (size_t i = 0; i < chirp.size(); ++i) {
                const float t = float(i) / float(chirp.size());
                // Each chirp goes up to 30% above f0 and then as far below it.
                ph += 2 * kPi * f0 * (1 + 0.3f * std::sin(kPi * 2 * t)) / kRate;
                chirp[i] = std::sin(ph) * std::sin(kPi * t);
            }
            add(x, secs(0.12f * c), chirp, 0.5f);
        }
    }
    return x;
}

// ---- music ---------------------------------------------------------------------------------

struct piece {
    // A piece's full description; render_bars derives the notes from it. `mode` points to one of
    // the constant tables below, so copying a piece is cheap and leaves nothing to free.
    float root;        // MIDI note of the key
    const int* mode;   // seven steps
    float bpm;
    int progression[4];
    int motif[8];      // scale degrees, -1 rest
    int drums;         // style 0..2
};

const int k_minor[] = {0, 2, 3, 5, 7, 8, 10};
const int k_dorian[] = {0, 2, 3, 5, 7, 9, 10};
const int k_phrygian[] = {0, 1, 3, 5, 7, 8, 10};
const int k_harmonic[] = {0, 2, 3, 5, 7, 8, 11};
const int k_major[] = {0, 2, 4, 5, 7, 9, 11};

piece compose(u32 seed) {
    // Uses its own generator, so the same seed gives the same piece whatever the caller has drawn.
    // That is how a bank's sting finds the key of its loop.
    rng r(seed * 7919u + 17u);
    piece p;
    p.root = 45 + float(r.pick(12));
    static const int* const modes[] = {k_minor, k_dorian, k_phrygian, k_harmonic, k_major};
    p.mode = modes[r.pick(5)];
    // The tempo lies between 84 and 139 beats a minute, and the root above between notes 45 and
    // 56.
    p.bpm = 84 + float(r.pick(56));
    static const int progs[][4] = {{0, 5, 3, 4}, {0, 3, 4, 0}, {0, 6, 5, 4}, {0, 2, 5, 4},
                                   {0, 5, 6, 4}, {0, 3, 6, 4}, {0, 4, 5, 3}, {0, 1, 4, 0}};
    std::memcpy(p.progression, progs[r.pick(8)], sizeof p.progression);
    for (int& m : p.motif) m = r.uni() < 0.2f ? -1 : int(r.pick(8));
    // The motif opens on the chord's root, even if a rest was drawn there.
    p.motif[0] = 0;
    p.drums = int(r.pick(3));
    return p;
}

// Turns a scale degree into a MIDI note. Degrees from 7 up move one octave higher and negative
// ones one lower, so the valid range is -7 to 13; chord 6 plus motif step 7 just fits. In k_minor,
// degree 9 is step 2 an octave up: root + 15.
float degree_note(const piece& p, int degree, int octave) {
    const int d = ((degree % 7) + 7) % 7;
    return p.root + float(p.mode[d] + 12 * (octave + (degree >= 7 ? 1 : 0) - (degree < 0 ? 1 : 0)));
}

struct stereo {
    buf l, r;
    void put(size_t at, const buf& x, float gain, float pan) { // pan -1..1
        // Equal-power panning: the centre gives 0.707 to each side, and -1 puts everything on the
        // left. Both sides are written each time, so they grow to the same length.
        const float gl = gain * std::cos((pan + 1) * kPi / 4), gr = gain * std::sin((pan + 1) * kPi / 4);
        add(l, at, x, gl);
        add(r, at, x, gr);
    }
};

// Karplus-Strong plucked string.
buf pluck(float hz, float dur, rng& r, float bright) {
    buf x(secs(dur));
    // The delay's length sets the pitch, rate / n, so it is rounded to whole samples. At least two
    // are needed for the average below to have a neighbour.
    const size_t n = std::max<size_t>(2, size_t(kRate / hz));
    buf line(n);
    for (float& v : line) v = r.bi();
    size_t at = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        // The weights sum to 1, so the averaging only dulls the string while the 0.996 lets it die
        // away.
        const float y = (line[at] * bright + line[(at + 1) % n] * (1 - bright)) * 0.996f;
        line[at] = y;
        at = (at + 1) % n;
        x[i] = y;
    }
    return x;
}

buf pad_note(float hz, float dur, float detune) {
    // The note sounds for `dur` and then releases over 0.6 s more, so each chord overlaps the next
    // one.
    buf x(secs(dur + 0.6f));
    svf f;
    float ph[3] = {0, 0.33f, 0.66f};
    for (size_t i = 0; i < x.size(); ++i) {
        const float t = float(i) / kRate;
        const float s = three_saws(ph, hz, detune);
        const float e = std::min(1.0f, t / 0.35f) * (t > dur ? std::max(0.0f, 1 - (t - dur) / 0.6f) : 1.0f);
        x[i] = f.run(s, 1400, 0.7f, 0) * e * 0.25f;
    }
    return x;
}

buf lead_note(float hz, float dur) {
    buf x(secs(dur));
    float ph = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        const float t = float(i) / kRate;
        // The vibrato grows in over the first third of a second; short notes stay almost straight.
        ph += hz * (1 + 0.006f * std::sin(2 * kPi * 5 * t) * std::min(1.0f, t * 3)) / kRate;
        ph -= std::floor(ph);
        const float s = std::sin(2 * kPi * ph) + 0.35f * std::sin(4 * kPi * ph) + 0.15f * std::sin(6 * kPi * ph);
        const float e = std::min(1.0f, t / 0.02f) * std::max(0.0f, std::min(1.0f, (dur - t) / 0.05f));
        x[i] = s * e * 0.3f;
    }
    return x;
}

buf kick(rng& r) { return thump_and_noise({48, 0.15f, 300, 0.9f, 0.01f, 0.3f, 0.35f}, r); }
buf snare(rng& r) {
    buf x = thump_and_noise({185, 0.04f, 4200, 0.5f, 0.09f, 1.2f, 0.3f}, r);
    return x;
}
buf hat(rng& r, float len) {
    buf x(secs(len));
    svf f;
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = f.run(r.bi(), 7000, 0.4f, 2) * env_exp(float(i) / kRate, len / 4);
    return x;
}

// Renders `bars` bars of the piece from bar `from`, sections changing every 8 bars. Energy 0..1
// thins or fills the arrangement.
void render_bars(stereo& out, size_t at, const piece& p, u32 from, u32 bars, float energy, rng& r) {
    // All positions are computed from the bar's start, so rounding to whole samples doesn't build
    // up over the piece.
    const float beat = 60.0f / p.bpm;
    const float bar = beat * 4;
    for (u32 b = 0; b < bars; ++b) {
        // Chord, section and motif follow the absolute bar number, so a piece can be rendered in
        // several calls and still continue correctly.
        const u32 bn = from + b;
        const int chord = p.progression[bn % 4];
        const size_t bar_at = at + secs(bar * b);
        const bool b_section = (bn / 8) % 2 == 1;
        // Pads: the chord's triad, spread.
        for (int k = 0; k < 3; ++k)
            out.put(bar_at, pad_note(midi_hz(degree_note(p, chord + 2 * k, 1)), bar, 0.006f), 0.5f, k == 0 ? -0.6f : k == 1 ? 0.6f : 0.0f);
        // Bass: root in eighths with an octave push.
        for (int e = 0; e < 8; ++e) {
            // Below half energy only the even eighths are played, which leaves a bass in quarters.
            if (energy < 0.5f && e % 2) continue;
            const float note = degree_note(p, chord, -1) + (e == 6 ? 12.0f : 0.0f);
            out.put(bar_at + secs(beat * 0.5f * e), pluck(midi_hz(note), beat * 0.5f, r, 0.3f), 0.9f, 0.0f);
        }
        // Drums.
        if (energy > 0.2f)
            for (int s = 0; s < 16; ++s) {
                const size_t t = bar_at + secs(beat * 0.25f * s);
                // Style 0 kicks on each beat, style 1 on sixteenths 0, 6 and 10, and style 2 on 0,
                // 8 and 11.
                const bool k = p.drums == 0 ? (s % 4 == 0) : p.drums == 1 ? (s == 0 || s == 6 || s == 10) : (s % 8 == 0 || s == 11);
                const bool sn = s == 4 || s == 12 || (p.drums == 2 && s == 15);
                if (k) out.put(t, kick(r), 0.9f, 0.0f);
                if (sn) out.put(t, snare(r), 0.45f, 0.1f);
                if (s % 2 == 0 || p.drums == 1) out.put(t, hat(r, 0.05f), 0.12f, -0.3f);
            }
        // The motif, answered an octave up in the second section.
        if (energy > 0.4f)
            for (int n = 0; n < 8; ++n) {
                // Odd bars read the motif from three steps in, wrapping round, so one motif yields
                // two phrases. Its degrees are relative to the chord.
                const int d = p.motif[(n + (bn % 2) * 3) % 8];
                if (d < 0) continue;
                out.put(bar_at + secs(beat * 0.5f * n), lead_note(midi_hz(degree_note(p, chord + d, b_section ? 2 : 1)), beat * 0.45f), 0.55f, 0.25f);
            }
        // An arpeggio of plucks in the second section.
        if (b_section)
            for (int n = 0; n < 8; ++n)
                out.put(bar_at + secs(beat * 0.5f * n + beat * 0.25f), pluck(midi_hz(degree_note(p, chord + 2 * (n % 3), 2)), beat, r, 0.6f), 0.25f, -0.5f);
    }
}

synth_sound make_music(const std::string& kind, u32 bank, u32 row, u32 first_row, rng& r) {
    // Loops and tunes each have their own piece; a bank's finish, end and sting are in the key
    // of the bank's loop (its first row).
    const bool own = kind == "music_loop" || kind == "tune" || kind == "tune_loop";
    const piece p = compose(bank * 31 + (own ? row : first_row));
    // Seconds in a bar of four beats: at 120 beats a minute, 2 s.
    const float bar = 240.0f / p.bpm;
    stereo s;
    synth_sound out;
    if (kind == "music_loop" || kind == "tune_loop") {
        const float target = kind == "music_loop" ? 48.0f : 24.0f;
        // A multiple of four makes the loop end with the chord progression, so the extra bar lands
        // on the first chord again. At 120 beats a minute, 48 s gives 24 bars.
        const u32 bars = std::max<u32>(8, u32(target / bar + 0.5f)) / 4 * 4;
        const size_t length = frames56(bar * bars);
        render_bars(s, 0, p, 0, bars + 1, 1.0f, r);
        // Trims the ringing notes so that exactly one bar overhangs, which becomes the length of
        // the cross-fade.
        s.l.resize(length + secs(bar), 0.0f);
        s.r.resize(length + secs(bar), 0.0f);
        // The overhang holds the next bar's start, which is the loop's own first bar.
        make_loop(s.l, length);
        make_loop(s.r, length);
        out.loops = true;
    } else if (kind == "music_finish" || kind == "music_end" || kind == "music_sting") {
        const float seconds = kind == "music_finish" ? 5.0f : kind == "music_end" ? 8.0f : 2.2f;
        // A cadence: the dominant, then the tonic held under a falling motif and a last hit.
        const float beat = 60.0f / p.bpm;
        const int chords[] = {4, 0};
        for (int c = 0; c < 2; ++c) {
            // The first chord fills 30% of the time and the second is held for 55%. In the 5 s
            // finish it starts at 1.5 s and its pad has died by 4.85 s, before the cut.
            const float start = c * seconds * 0.3f;
            const float dur = c == 0 ? seconds * 0.3f : seconds * 0.55f;
            for (int k = 0; k < 3; ++k)
                s.put(secs(start), pad_note(midi_hz(degree_note(p, chords[c] + 2 * k, 1)), dur, 0.006f), 0.6f, k - 1.0f);
            s.put(secs(start), pluck(midi_hz(degree_note(p, chords[c], -1)), dur, r, 0.3f), 1.0f, 0.0f);
            s.put(secs(start), kick(r), 1.0f, 0.0f);
        }
        // Degrees 7, 5, 3 and 1 go down in eighths; "music_end" starts two degrees higher.
        for (int n = 0; n < 4 && beat * 0.5f * n < seconds * 0.6f; ++n)
            s.put(secs(beat * 0.5f * n), lead_note(midi_hz(degree_note(p, 7 - n * 2 + (kind == "music_end" ? 2 : 0), 1)), beat * 0.5f), 0.6f, 0.2f);
        if (kind != "music_sting") s.put(secs(seconds * 0.3f), brass(midi_hz(degree_note(p, 0, 1)), seconds * 0.5f), 0.7f, -0.2f);
        s.l.resize(secs(seconds), 0.0f);
        s.r.resize(secs(seconds), 0.0f);
        fade_edges(s.l, 0.005f, seconds * 0.2f);
        fade_edges(s.r, 0.005f, seconds * 0.2f);
    } else { // tune: a 20..30 s piece with an intro, the body and an ending
        // The tempo range gives 8 to 13 bars. Two form the intro, bars - 3 the body and one the
        // ending, so the minimum of 6 keeps the body from wrapping below zero.
        const u32 bars = std::max<u32>(6, u32(24.0f / bar));
        // Energy 0.3 keeps the drums but drops the motif and half of the bass notes.
        render_bars(s, 0, p, 0, 2, 0.3f, r);
        render_bars(s, secs(bar * 2), p, 2, bars - 3, 1.0f, r);
        // The last bar is rendered as bar 8, which falls on the progression's first chord and so
        // closes on it whatever the tune's length.
        render_bars(s, secs(bar * (bars - 1)), p, 8, 1, 0.3f, r);
        s.l.resize(secs(bar * bars), 0.0f);
        s.r.resize(secs(bar * bars), 0.0f);
        fade_edges(s.l, 0.005f, bar);
        fade_edges(s.r, 0.005f, bar);
    }
    // One gain for both channels keeps the image.
    float m = 0;
    for (float v : s.l) m = std::max(m, std::fabs(v));
    for (float v : s.r) m = std::max(m, std::fabs(v));
    for (buf* c : {&s.l, &s.r})
        for (float& v : *c) v = std::tanh(v / (m + 1e-9f) * 1.2f) * 0.85f;
    out.left = std::move(s.l);
    out.right = std::move(s.r);
    return out;
}

} // namespace

float synth_voice_pitch(u32 set) {
    // Eleven voices, each at least 10% from the next: low brutes to high voices.
    static const float f0[11] = {104, 92, 131, 117, 147, 165, 82, 185, 208, 233, 74};
    // Sets beyond the tenth start over: set 11 has the pitch of set 0.
    return f0[set % 11];
}

// The same request gives the same sound each time, since the seed comes from its numbers alone.
// The order of the tests matters where names overlap.
synth_sound synth_row(const synth_request& q) {
    rng r(q.row * 977u + q.bank * 131u + q.entry);
    const std::string& k = q.kind;
    synth_sound out;
    buf x;
    // Must come before the loop test, because "music_loop" and "tune_loop" end in "_loop" too and
    // would otherwise be made as ambience. row - entry is the bank's first row.
    if (k.rfind("music_", 0) == 0 || k == "tune" || k == "tune_loop") return make_music(k, q.bank, q.row, q.row - q.entry, r);
    const bool loop = k.size() > 5 && k.compare(k.size() - 5, 5, "_loop") == 0;
    if (loop) {
        // The drums need 8 bars of 2.4 s, hence 19.2; another length would break the beat at the
        // wrap.
        const float seconds = k == "amb_drums_loop" ? 19.2f : 20.0f;
        const size_t length = frames56(seconds);
        x = make_ambience(k, q.entry, r, seconds + 1.5f);
        // Guarantees at least a second of overhang for make_loop, whatever length the maker
        // returned. A longer buffer isn't cut here.
        x.resize(std::max(x.size(), length + secs(1.0f)), 0.0f);
        make_loop(x, length);
        // Loops return without edge fades, which would leave a dip at each wrap.
        normalise(x, 0.7f);
        out.left = std::move(x);
        out.loops = true;
        return out;
    }
    if (k == "speech") x = make_speech(q.words, q.row, r);
    else if (k == "voice") x = make_voice(q.bank - 88, q.entry, r);
    else if (k == "power_cry") x = make_voice((q.bank * 5) % 11, 5 + q.entry, r, 1.0f + 0.05f * float(q.bank % 3));
    else if (k == "move_fx") x = make_move_fx(q.bank, q.entry, r);
    else if (k == "chain_rattle") x = make_chain_rattle(q.entry, r);
    else if (k == "eye_laser") x = make_eye_laser(r);
    else if (k == "boss_roar") x = make_boss_roar(q.entry, r);
    else if (k.rfind("throw_", 0) == 0) x = make_throw(k, r);
    else if (k == "foot") x = make_foot(q.bank, q.entry, r);
    else if (k.rfind("whoosh", 0) == 0) x = make_whoosh(k, r);
    else if (k == "splash") {
        x = squelch(r, 1800, 300, 0.3f);
        add(x, 0, droplets(r, 14, 0.35f, 0.6f), 0.8f);
    } else if (k.rfind("ui_", 0) == 0 || k == "game_cue") x = make_ui(k, q.entry, r);
    else if (k == "fanfare") x = make_fanfare(q.entry, 2.5f);
    else if (k == "vault_sting") {
        static const float p[] = {1.0f, 2.0f, 2.76f, 5.4f};
        x = ring(p, 4, midi_hz(50 + float(q.entry % 7)), 1.2f, 2.5f, r);
        add(x, 0, pad_note(midi_hz(62 + float(q.entry % 5)), 1.5f, 0.008f), 0.8f);
    } else if (k == "thunder") x = make_ambience(k, q.entry, r, 4.0f);
    else if (k == "amb_gust") x = make_ambience(k, q.entry, r, 2.5f);
    else if (k == "soul_whisper") x = soul_whisper(q.entry, r);
    else if (k == "amb_hail_burst") x = make_ambience(k, q.entry, r, 2.0f);
    else if (k == "amb_bubble") x = make_ambience(k, q.entry, r, 1.2f);
    else if (k.rfind("amb_", 0) == 0) x = make_ambience(k, q.entry, r, 2.0f);
    else x = make_hit(k, q.entry, r);
    // Speech and cries are levelled a little higher than the other sounds.
    normalise(x, k == "speech" || k == "voice" || k == "power_cry" ? 0.9f : 0.8f);
    // Half a millisecond in and 10 ms out remove clicks at the ends without softening the attack
    // of a hit.
    fade_edges(x, 0.0005f, 0.01f);
    out.left = std::move(x);
    return out;
}

} // namespace content
