/*
 * Starts, stops and adjusts effect voices under the interrupt lock. A start looks the effect up in
 * the pushed groups, fills a free voice slot and returns an id made of slot and generation. Later
 * calls turn that id back into a voice and just change its fields; the mixer picks the changes up
 * in its next block.
 */
#include "platform/soundkit/SndFX.h"

#include "platform/audio/CallTrace.h"
#include "platform/soundkit/Mixer.h"

namespace {
u8 clamp127(u32 v) {
    return static_cast<u8>(v > 127 ? 127 : v);
}
} // namespace

SND_VOICEID sndFXStartEx(u16 fx, u8 volume, u8 pan, u8 studio) {
    snd::Disabled off;
    snd::Kit& k = snd::kit();
    if (!k.installed || studio >= k.studios) return SND_ID_ERROR;
    const snd::Group* group = nullptr;
    const snd::Effect* effect = nullptr;
    // Newest group first, so a later push hides an earlier effect with the same number.
    for (auto g = k.groups.rbegin(); g != k.groups.rend() && !effect; ++g)
        for (const snd::Effect& e : (*g)->effects)
            if (e.number == fx) {
                group = g->get();
                effect = &e;
                break;
            }
    if (!effect) return SND_ID_ERROR;
    for (u32 i = 0; i < k.sfx_voices; ++i) {
        snd::Voice& v = k.voices[i];
        if (v.playing) continue;
        // Wraps from 0xFFFFFE to 1, which keeps the generation within the id's 24 bits and never
        // 0.
        const u32 generation = v.generation >= 0xFFFFFE ? 1 : v.generation + 1;
        v = snd::Voice{};
        v.playing = true;
        v.generation = generation;
        v.group_serial = group->serial;
        // Points into the group's own storage; sndPopGroup therefore stops these voices before it
        // frees the group.
        v.sample = &group->samples[effect->sample];
        v.start_volume = clamp127(volume);
        v.effect_volume = effect->volume;
        v.volume_group = effect->volume_group;
        v.volume = 127;
        v.pan = clamp127(pan);
        v.pitch = 8192;
        return snd::make_id(i, generation);
    }
    return SND_ID_ERROR;
}

BOOL sndFXKeyOff(SND_VOICEID voice) {
    audio::call_trace("sndFXKeyOff(%u)", voice);
    snd::Disabled off;
    snd::Voice* v = snd::find_voice(voice);
    if (!v) return FALSE;
    // Only marks the voice. Its slot stays taken until the mixer has faded it out.
    v->releasing = true;
    return TRUE;
}

SND_VOICEID sndFXCheck(SND_VOICEID voice) {
    snd::Disabled off;
    return snd::find_voice(voice) ? voice : SND_ID_ERROR;
}

BOOL sndFXCtrl(SND_VOICEID voice, u8 controller, u8 value) {
    snd::Disabled off;
    snd::Voice* v = snd::find_voice(voice);
    if (!v) return FALSE;
    switch (controller) {
    case SND_CTRL_VOLUME:
        v->volume = clamp127(value);
        break;
    case SND_CTRL_PAN:
        v->pan = clamp127(value);
        break;
    case SND_CTRL_HARDPAN:
        v->hard_pan = clamp127(value);
        break;
    case SND_CTRL_PITCHBEND:
        // Widens 7 bits to 14: 64 becomes 8192, the neutral pitch, and 127 becomes 16256.
        v->pitch = static_cast<u16>(clamp127(value) << 7);
        break;
    default: // controllers the kit does not use are taken and ignored
        break;
    }
    return TRUE;
}

BOOL sndFXCtrl14(SND_VOICEID voice, u8 controller, u16 value) {
    if (value > 16383) value = 16383;
    // Other controllers take the top 7 bits, so 16383 becomes 127.
    if (controller != SND_CTRL_PITCHBEND) return sndFXCtrl(voice, controller, u8(value >> 7));
    snd::Disabled off;
    snd::Voice* v = snd::find_voice(voice);
    if (!v) return FALSE;
    v->pitch = value;
    return TRUE;
}

u32 sndFXActiveVoices() {
    snd::Disabled off;
    snd::Kit& k = snd::kit();
    u32 n = 0;
    for (u32 i = 0; i < k.sfx_voices; ++i)
        n += k.voices[i].playing && !k.voices[i].releasing;
    return n;
}
