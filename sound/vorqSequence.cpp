/*
 * Runs each sound's event list against a timeline and turns the events into kit voices, streams,
 * ramps and sibling sounds. vorqSoundProcess adds the time since the last run, run_events fires
 * what is due, and update_playbacks moves the sound's ramps and sends the resulting volume, pan
 * and pitch to its voices. Playbacks and ramps are only marked finished while their lists are
 * walked; a separate pass unlinks and frees them. System ramps write the master and duck values,
 * which vorqSystemKitValues folds into what each kit voice gets.
 */
#include "sound/vorqSequence.h"

#include <cinttypes>
#include <cstdint>
#include <initializer_list>

#include "assets/tazkFile.h"
#include "platform/os/OSReport.h"
#include "platform/soundkit/SndFX.h"
#include "sound/vorqBank.h"
#include "sound/vorqBankFile.h"
#include "sound/vorqMusyXStream.h"

namespace {

// The middle of the 14-bit bend range 0 to 16383: a voice at this value needs no bend command.
constexpr u16 kPitchUnchanged = 8192;
constexpr u8 kHardPan = 127;

// Null for a sound without a bank. vorqSoundProcess returns early on that, so the event code it
// runs uses the result unchecked.
vorqSystem* system_of(const vorqSound* ms) {
    return ms->bank ? ms->bank->system : nullptr;
}

// For these playbacks mp->voice holds a stream handle, not a kit voice id, so test this before
// handing it to any sndFX call.
bool streamed(const vorqPlayback* mp) {
    return mp->sample && (mp->sample->flags & VORQ_SAMPLE_STREAMED);
}

// Such a sample sounds as two kit voices, voice and voice2, which are started, updated and keyed
// off together.
bool pair(const vorqPlayback* mp) {
    return mp->sample && (mp->sample->flags & VORQ_SAMPLE_PAIR);
}

const vorqSample* sample_of(const vorqSound* ms, u32 index) {
    const vorqBank* bank = ms->bank;
    return bank && index < bank->sampleCount ? &bank->samples[index] : nullptr;
}

// The event's volume in kit units (an attenuation in decibels in decibel mode).
u8 event_volume(const vorqSystem* msi, const vorqEvent& ev) {
    return (msi->flags & VORQ_SYSTEM_DB) ? qxMusyXVolume(dBToLinear(f32(ev.vol))) : ev.vol;
}

// Scales the sound's values by the system's only at the moment of sending. ms keeps its own
// values, so sending again after a master change does not apply the master twice.
void set_voice(SND_VOICEID v, const vorqSound* ms, const vorqKitValues& s, u32 changes) {
    if (changes & VORQ_CHANGE_VOL) sndFXCtrl(v, SND_CTRL_VOLUME, vorqMusyXScale(ms->vol, s.vol));
    if (changes & VORQ_CHANGE_PAN) {
        sndFXCtrl(v, SND_CTRL_PAN, vorqMusyXScalePan(ms->pan, s.pan));
        if (ms->param & VORQ_PAN_EXTREME) sndFXCtrl(v, SND_CTRL_HARDPAN, kHardPan);
    }
    if (changes & VORQ_CHANGE_PITCH)
        sndFXCtrl14(v, SND_CTRL_PITCHBEND, vorqMusyXScalePitch(ms->pitch, s.pitch));
}

// Pan goes in with the start call, while volume, hard pan and pitch follow as controls on the new
// voice, so a failed start has to return before them.
SND_VOICEID start_voice(u32 fx, const vorqSound* ms, const vorqKitValues& s) {
    const SND_VOICEID v = sndFXStartEx(u16(fx), 127, vorqMusyXScalePan(ms->pan, s.pan), 0);
    if (v == SND_ID_ERROR) return v;
    sndFXCtrl(v, SND_CTRL_VOLUME, vorqMusyXScale(ms->vol, s.vol));
    if (ms->param & VORQ_PAN_EXTREME) sndFXCtrl(v, SND_CTRL_HARDPAN, kHardPan);
    const u16 pitch = vorqMusyXScalePitch(ms->pitch, s.pitch);
    if (pitch != kPitchUnchanged) sndFXCtrl14(v, SND_CTRL_PITCHBEND, pitch);
    return v;
}

// Pushes at the head. A null prev marks the head, which vorqSoundFreeFinished relies on when it
// unlinks.
void link_playback(vorqSound* ms, vorqPlayback* mp) {
    mp->prev = nullptr;
    mp->next = ms->playbacks;
    if (mp->next) mp->next->prev = mp;
    ms->playbacks = mp;
}

// A playback for `sample` of the event, before anything is started.
vorqPlayback* take_playback(vorqSound* ms, const vorqSample* sample, const vorqEvent& ev) {
    // The record is on no list yet: the caller must link it, keep it as ms->preloaded or give it
    // back to the pool.
    vorqPlayback* mp = vorqPlaybackPoolAlloc(ms);
    if (!mp) return nullptr;
    mp->sound = ms;
    mp->sample = sample;
    // For a streamed sample fx is an index into the bank's stream table, not a kit sound id; an
    // index out of range sets no stream.
    if ((sample->flags & VORQ_SAMPLE_STREAMED) && sample->fx < ms->bank->streamCount)
        mp->stream = &ms->bank->streams[sample->fx];
    mp->value1 = ev.value1;
    mp->value2 = ev.value2;
    if ((ev.param & 0xFF) & VORQ_EV_DUCKABLE) mp->flags |= VORQ_PLAYBACK_DUCKABLE;
    mp->voice = mp->voice2 = SND_ID_ERROR;
    return mp;
}

// Kind 1. False when no playback is free: the sound ends.
bool start_sample(vorqSound* ms, const vorqEvent& ev) {
    // The preload has already scaled ms->vol by the event's volume, so this path must not scale it
    // again.
    if (vorqPlayback* mp = ms->preloaded) {
        ms->preloaded = nullptr;
        vorqStreamSetVol(mp, ms->vol);
        vorqStreamSetPan(mp, ms->pan);
        vorqStreamPreloadActivate(mp);
        link_playback(ms, mp);
        return true;
    }
    const vorqSample* sample = sample_of(ms, ev.index);
    if (!sample) return true; // a checked bank names only its own samples
    vorqSystem* msi = system_of(ms);
    vorqPlayback* mp = take_playback(ms, sample, ev);
    if (!mp) return false;
    // The event's values are folded into the sound itself and so carry over to its later samples.
    // This has to come before the start calls, which read them from ms.
    ms->vol = vorqMusyXScale(ms->vol, event_volume(msi, ev));
    ms->pan = vorqMusyXScalePan(ms->pan, ev.pan);
    ms->pitch = vorqMusyXScalePitch(ms->pitch, ev.pitch);
    if (sample->flags & VORQ_SAMPLE_STREAMED) {
        const u32 stream = vorqStreamStart(ms->bank, mp, ms->vol, ms->pan, 0);
        if (stream)
            mp->voice = stream;
        else
            mp->flags |= VORQ_PLAYBACK_FINISHED;
    } else {
        const vorqKitValues s = vorqSystemKitValues(msi, mp->flags & VORQ_PLAYBACK_DUCKABLE);
        mp->voice = start_voice(sample->fx, ms, s);
        if (mp->voice != SND_ID_ERROR && pair(mp)) {
            mp->voice2 = start_voice(sample->fx2, ms, s);
            if (mp->voice2 == SND_ID_ERROR) {
                sndFXKeyOff(mp->voice); // half a pair would sound on unmanaged
                mp->voice = SND_ID_ERROR;
            }
        }
        if (mp->voice == SND_ID_ERROR) mp->flags |= VORQ_PLAYBACK_FINISHED;
    }
    // A playback that failed to start is linked as well, already marked finished, so the freeing
    // pass at the end of this run returns it to the pool.
    link_playback(ms, mp);
    return true;
}

// A streamed sample whose event is not due yet, or the first sample of a prepared sound.
void preload(vorqSound* ms, const vorqEvent& ev) {
    const vorqSample* sample = sample_of(ms, ev.index);
    if (!sample || !(sample->flags & VORQ_SAMPLE_STREAMED)) return;
    vorqSystem* msi = system_of(ms);
    // The event's volume is kept only with the preload: a refused one is asked again next run.
    const u8 vol = vorqMusyXScale(ms->vol, event_volume(msi, ev));
    vorqPlayback* mp = take_playback(ms, sample, ev);
    if (!mp) return;
    const u32 stream = vorqStreamStart(ms->bank, mp, vol, ms->pan, 1);
    if (!stream) {
        // Not linked anywhere, so it can go straight back to the pool.
        vorqPlaybackPoolFree(msi, mp);
        return;
    }
    mp->voice = stream;
    ms->vol = vol;
    // Kept off the playbacks list, so update_playbacks leaves it alone until start_sample links
    // it.
    ms->preloaded = mp;
}

// Interpolates linearly by time. A volume going from 1.0 to 0.5 over 200 ticks is, 50 ticks in,
// 1.0 + 50 * -0.5 / 200 = 0.875.
void ramp_values(const vorqAdjust* ma, OSTime now, f32* vol, f32* pan, f32* pitch) {
    // Also catches a ramp of zero length, which would otherwise divide by zero below.
    if (now >= ma->endTime) {
        *vol = ma->targetVol;
        *pan = ma->targetPan;
        *pitch = ma->targetPitch;
        return;
    }
    const f32 done = f32(now - ma->startTime), whole = f32(ma->endTime - ma->startTime);
    *vol = ma->startVol + done * (ma->targetVol - ma->startVol) / whole;
    *pan = ma->startPan + done * (ma->targetPan - ma->startPan) / whole;
    *pitch = ma->startPitch + done * (ma->targetPitch - ma->startPitch) / whole;
}

// Takes the head by reference, so the same code serves a sound's list and the system's.
void link_ramp(vorqAdjust*& head, vorqAdjust* ma) {
    ma->prev = nullptr;
    ma->next = head;
    if (head) head->prev = ma;
    head = ma;
}

// Unlinks and frees the finished ramps of a list.
void free_finished_ramps(vorqAdjust*& head) {
    for (vorqAdjust* ma = head; ma;) {
        // Read before the free, since the record's links cannot be relied on afterwards.
        vorqAdjust* next = ma->next;
        if (ma->flags & VORQ_RAMP_FINISHED) {
            (ma->prev ? ma->prev->next : head) = next;
            if (next) next->prev = ma->prev;
            vorqPoolFree(ma);
        }
        ma = next;
    }
}

// Clamps before converting, because casting a float outside the target's range is undefined. With
// most = 127, -3 gives 0, 90.7 gives 90 and 300 gives 127; the negated test also turns NaN into 0.
template <class T> T truncated(f32 v, T most) {
    if (!(v > 0.0f)) return 0;
    return v >= f32(most) ? most : T(v);
}

// Kind 2.
void start_ramp(vorqSound* ms, const vorqEvent& ev, OSTime now) {
    vorqSystem* msi = system_of(ms);
    const u32 kind = ev.param & 0xFF;
    vorqAdjust* ma = nullptr;
    // A system ramp starts from the current duck or master values; duck wins when both bits are
    // set.
    if (kind & (VORQ_EV_RAMP_DUCK | VORQ_EV_RAMP_MASTER)) {
        ma = vorqPoolAlloc(msi->adjusts);
        if (!ma) return;
        const bool duck = kind & VORQ_EV_RAMP_DUCK;
        ma->startVol = duck ? msi->duckVol : msi->masterVol;
        ma->startPan = duck ? msi->duckPan : msi->masterPan;
        ma->startPitch = duck ? msi->duckPitch : msi->masterPitch;
        ma->targetVol = qxFpVolume(ev.vol);
        ma->targetPan = qxFpPan(ev.pan);
        ma->targetPitch = qxFpPitch(ev.pitch);
        link_ramp(msi->ramps, ma);
    } else {
        // For a sound's own ramp ev.index names an event of the same program, not a sample. The
        // ramp is dropped unless that event starts a sample which is among the sound's playbacks.
        const vorqSoundEntry* entry = ms->soundEntry;
        if (ev.index >= entry->eventCount) return;
        const vorqEvent& aim = entry->events[ev.index];
        if (aim.kind != VORQ_EV_SAMPLE) return;
        const vorqSample* sample = sample_of(ms, aim.index);
        vorqPlayback* mp = ms->playbacks;
        while (mp && mp->sample != sample)
            mp = mp->next;
        if (!sample || !mp) return;
        ma = vorqPoolAlloc(msi->adjusts);
        if (!ma) return;
        ma->startVol = ms->vol;
        ma->startPan = ms->pan;
        ma->startPitch = ms->pitch;
        // The volume target is scaled from the requested volume rather than from ms->vol, which
        // earlier events and ramps have already changed.
        ma->targetVol = vorqMusyXScale(ev.vol, qxMusyXVolume(ms->requestedVol));
        ma->targetPan = vorqMusyXScalePan(ev.pan, ms->pan);
        ma->targetPitch = vorqMusyXScalePitch(ev.pitch, ms->pitch);
        ma->playback = mp;
        ma->sound = ms;
        // The ramp moves the sound's own values, so all of its kit voices follow, not just the
        // playback found above.
        link_ramp(ms->ramps, ma);
    }
    ma->startTime = now;
    // value2 is the ramp's length in ms. Both ends are in ticks of the clock that ramp_values
    // later compares with.
    ma->endTime = now + OSMillisecondsToTicks(ev.value2);
    ma->param = ev.param;
}

// Kind 4: the entry runs as a sound of the same bank beside this one, on the bank's list, so the
// update runs, stops and frees it. False when no sound record is free: this sound ends.
bool start_sibling(vorqSound* ms, const vorqEvent& ev) {
    vorqBank* bank = ms->bank;
    // An entry the bank does not have is skipped, and this sound goes on.
    if (ev.index >= bank->entryCount) return true;
    vorqSound* sib = vorqSoundAlloc(bank->system);
    if (!sib) return false;
    sib->flags = VORQ_SOUND_ACTIVE;
    sib->entry = ev.index;
    sib->soundEntry = &bank->entries[ev.index];
    sib->priority = ms->priority;
    sib->vol = ms->vol;
    sib->pan = ms->pan;
    sib->pitch = ms->pitch;
    // Only the extreme pan bit is inherited; the parent's change marks stay with the parent.
    sib->param = ms->param & VORQ_PAN_EXTREME;
    sib->requestedVol = ms->requestedVol;
    if (!vorqBankAddSound(bank, sib)) {
        vorqPoolFree(sib);
        return true;
    }
    // Run at once, so that the sibling's first due events fire in this update and not the next.
    vorqSoundProcess(sib);
    return true;
}

// Kind 8.
void stop_sample(vorqSound* ms, const vorqEvent& ev) {
    const vorqSample* sample = sample_of(ms, ev.index);
    if (!sample) return;
    // vorqPlaybackEnd only marks the playback and leaves it linked, so the walk can go on through
    // mp->next.
    for (vorqPlayback* mp = ms->playbacks; mp; mp = mp->next)
        if (mp->sample == sample && !(mp->flags & VORQ_PLAYBACK_FINISHED)) vorqPlaybackEnd(mp);
}

// Kind 6: the next event, the loop's start or what follows.
const vorqEvent* loop_end(vorqSound* ms, const vorqEvent& ev) {
    const vorqEvent* after = &ev + 1;
    if (!ms->loopStart) return after; // no loop was opened
    if (ms->loopCounter == -2) {
        ms->loopCounter = s32(ev.value1) - 1;
    } else if (ms->loopCounter == 0) {
        return after;
    } else if (ms->loopCounter != -1) {
        --ms->loopCounter;
    }
    return ms->loopStart;
}

// Ends the program only. This run still updates the playbacks; later runs are turned away by the
// ended flag.
void end_sound(vorqSound* ms) {
    ms->event = nullptr;
    ms->flags |= VORQ_SOUND_ENDED;
}

void run_events(vorqSound* ms, OSTime now) {
    // The time base ticks at a quarter of the bus clock: a 162 MHz bus gives 40500 ticks per ms.
    constexpr u64 kTicksPerMs = OS_BUS_CLOCK / 4 / 1000;
    u32 ran = 0;
    while (const vorqEvent* ev = ms->event) {
        const u64 ms_elapsed = u64(ms->elapsed) / kTicksPerMs;
        // An event's time counts from the event before it, as elapsed restarts at each one. With
        // time 100 it still waits at 59 ms (59 + 40 = 99) and fires at 60. Times of 40 or less
        // fire in the same run as their predecessor.
        if (ms_elapsed + VORQ_EARLY_MS < ev->time) {
            // Uses the wait to get a stream ready, one at a time; a refused preload is tried again
            // on each run until the event is due.
            if (!ms->preloaded && ev->kind == VORQ_EV_SAMPLE) preload(ms, *ev);
            return;
        }
        // Without this cap a loop containing no waits would never return. ms->event still points
        // at the event not yet run, so the next update resumes there.
        if (ran == VORQ_EVENTS_PER_RUN) {
            if (!ms->overran)
                OSReport("vorqSoundProcess: sound entry %d runs more than %u events at once; the "
                         "rest wait for the next update\n",
                         ms->entry, VORQ_EVENTS_PER_RUN);
            ms->overran = 1;
            return;
        }
        ++ran;
        ms->elapsed = 0;
        const vorqEvent* next = ev + 1;
        switch (ev->kind) {
        case VORQ_EV_SAMPLE:
            if (!start_sample(ms, *ev)) return end_sound(ms);
            break;
        case VORQ_EV_RAMP: start_ramp(ms, *ev, now); break;
        case VORQ_EV_SOUND:
            if (!start_sibling(ms, *ev)) return end_sound(ms);
            break;
        case VORQ_EV_LOOP:
            // A sound has one loop start and one counter, so opening another loop replaces the one
            // before.
            ms->loopStart = next;
            ms->loopCounter = -2;
            break;
        case VORQ_EV_LOOP_END: next = loop_end(ms, *ev); break;
        case VORQ_EV_END: return end_sound(ms);
        case VORQ_EV_STOP_SAMPLE: stop_sample(ms, *ev); break;
        default: break; // 0, 3 and unknown kinds
        }
        ms->event = next;
    }
}

void update_playbacks(vorqSound* ms, OSTime now) {
    for (vorqAdjust* ma = ms->ramps; ma; ma = ma->next) {
        f32 vol, pan, pitch;
        ramp_values(ma, now, &vol, &pan, &pitch);
        ms->vol = truncated<u8>(vol, 127);
        ms->pan = truncated<u8>(pan, 127);
        ms->pitch = truncated<u16>(pitch, 0xFFFF);
        // Marked only after the target values were written, so the sound lands exactly on them
        // before the ramp is freed.
        if (now >= ma->endTime) ma->flags |= VORQ_RAMP_FINISHED;
    }
    free_finished_ramps(ms->ramps);

    const vorqSystem* msi = system_of(ms);
    bool waited = false;
    for (vorqPlayback* mp = ms->playbacks; mp; mp = mp->next) {
        if (mp->flags & VORQ_PLAYBACK_FINISHED) continue;
        if (streamed(mp)) {
            vorqStreamProcess(mp);
            // One stream waiting for data is enough to freeze the whole sound, which keeps its
            // events in step with what is heard.
            if (mp->flags & VORQ_PLAYBACK_WAITING) waited = true;
            continue;
        }
        const vorqKitValues s = vorqSystemKitValues(msi, mp->flags & VORQ_PLAYBACK_DUCKABLE);
        bool sounding = false;
        // The playback counts as sounding while either voice lives. All three values are sent on
        // every update, since a ramp, the master or the duck values may have moved.
        for (SND_VOICEID v : {mp->voice, pair(mp) ? mp->voice2 : SND_ID_ERROR}) {
            if (v == SND_ID_ERROR || sndFXCheck(v) == SND_ID_ERROR) continue;
            sounding = true;
            set_voice(v, ms, s, VORQ_CHANGE_VOL | VORQ_CHANGE_PAN | VORQ_CHANGE_PITCH);
        }
        // Voices the kit has dropped (a sample played out) give their playback back.
        if (!sounding) mp->flags |= VORQ_PLAYBACK_FINISHED;
    }
    // Decided afresh on each pass, so the sound thaws as soon as none of its streams waits.
    if (waited)
        ms->flags |= VORQ_SOUND_FROZEN;
    else
        ms->flags &= u8(~VORQ_SOUND_FROZEN);
}

} // namespace

vorqKitValues vorqSystemKitValues(const vorqSystem* msi, bool duckable) {
    f32 vol = msi->masterVol, pan = msi->masterPan, pitch = msi->masterPitch;
    if (duckable) {
        vol *= msi->duckVol;
        pan += msi->duckPan;
        pitch *= msi->duckPitch;
    }
    return {qxMusyXVolume(vol), qxMusyXPan(pan), qxMusyXPitch(pitch)};
}


void vorqSoundFreeFinished(vorqSound* ms) {
    vorqSystem* msi = system_of(ms);
    for (vorqPlayback* mp = ms->playbacks; mp;) {
        vorqPlayback* next = mp->next;
        if (mp->flags & VORQ_PLAYBACK_FINISHED) {
            (mp->prev ? mp->prev->next : ms->playbacks) = next;
            if (next) next->prev = mp->prev;
            vorqPlaybackPoolFree(msi, mp);
        }
        mp = next;
    }
    // The preloaded playback is on no list, so it needs its own check.
    if (ms->preloaded && (ms->preloaded->flags & VORQ_PLAYBACK_FINISHED)) {
        vorqPlaybackPoolFree(msi, ms->preloaded);
        ms->preloaded = nullptr;
    }
}

void vorqSoundProcess(vorqSound* ms) {
    if (!ms || (ms->flags & (VORQ_SOUND_PREPARED | VORQ_SOUND_ENDED))) return;
    if (!system_of(ms) || !ms->soundEntry) return;
    // Set for the length of the run; a return added further down would have to clear it first.
    ms->flags |= VORQ_SOUND_PROCESSING;
    const OSTime now = OSGetTime();
    if ((ms->flags & VORQ_SOUND_FROZEN) || tazkGetDiscErrorStatus() != 0) {
        // Moving lastTime along keeps the held time out of elapsed: after a 500 ms hold the next
        // event is no nearer.
        ms->lastTime = now; // the timeline stands still
    } else {
        // On the first run lastTime holds no earlier run to measure from, so elapsed starts at 0.
        if (!ms->begun) {
            ms->begun = 1;
            ms->event = ms->soundEntry->events;
            ms->startTime = now;
            ms->elapsed = 0;
            if (!ms->event) end_sound(ms); // an entry with no program
        } else {
            ms->elapsed += now - ms->lastTime;
        }
        ms->lastTime = now;
        run_events(ms, now);
    }
    // Must run for a frozen sound too, since this is what clears the frozen flag.
    update_playbacks(ms, now);
    vorqSoundFreeFinished(ms);
    ms->flags &= u8(~VORQ_SOUND_PROCESSING);
}

void vorqSoundPreload(vorqSound* ms) {
    if (!ms || !ms->soundEntry || !ms->soundEntry->events) return;
    const vorqSoundEntry& e = *ms->soundEntry;
    // Stops at the first sample event whatever its time. If that one is not streamed, nothing is
    // preloaded and no later sample is tried.
    for (u32 i = 0; i < e.eventCount && e.events[i].kind != VORQ_EV_END; ++i)
        if (e.events[i].kind == VORQ_EV_SAMPLE) {
            preload(ms, e.events[i]);
            return;
        }
}

void vorqPlaybackAdjust(vorqPlayback* mp) {
    if (!mp || !mp->sound) return;
    const vorqSound* ms = mp->sound;
    // The marks stay set in ms->param, so one set of them can serve several playbacks; clearing
    // them is left to the caller.
    const u32 changes = ms->param & (VORQ_CHANGE_VOL | VORQ_CHANGE_PAN | VORQ_CHANGE_PITCH);
    if (streamed(mp)) {
        if (changes & VORQ_CHANGE_VOL) vorqStreamSetVol(mp, ms->vol);
        if (changes & VORQ_CHANGE_PAN) vorqStreamSetPan(mp, ms->pan);
        if (changes & VORQ_CHANGE_PITCH) vorqStreamSetPitch(mp);
        return;
    }
    const vorqSystem* msi = system_of(ms);
    if (!msi) return;
    const vorqKitValues s = vorqSystemKitValues(msi, mp->flags & VORQ_PLAYBACK_DUCKABLE);
    for (SND_VOICEID v : {mp->voice, pair(mp) ? mp->voice2 : SND_ID_ERROR})
        if (v != SND_ID_ERROR) set_voice(v, ms, s, changes);
}

// Only stores the new values. Kit voices pick them up when their own sound is next updated.
void vorqSystemRampsUpdate(vorqSystem* msi) {
    const OSTime now = OSGetTime();
    for (vorqAdjust* ma = msi->ramps; ma; ma = ma->next) {
        f32 vol, pan, pitch;
        ramp_values(ma, now, &vol, &pan, &pitch);
        const u32 kind = ma->param & 0xFF;
        if (kind & VORQ_EV_RAMP_DUCK) {
            msi->duckVol = vol;
            msi->duckPan = pan;
            msi->duckPitch = pitch;
        } else if (kind & VORQ_EV_RAMP_MASTER) {
            msi->masterVol = (msi->flags & VORQ_SYSTEM_DB) ? dBToLinear(vol) : vol;
            msi->masterPan = pan;
            msi->masterPitch = pitch;
        }
        if (now >= ma->endTime) ma->flags |= VORQ_RAMP_FINISHED;
    }
    free_finished_ramps(msi->ramps);
}

// Marks without unlinking, so it may be called while the list is walked. The flag is set at once,
// without waiting for the kit to drop the voices.
void vorqPlaybackEnd(vorqPlayback* mp) {
    if (streamed(mp)) {
        vorqStreamStop(mp);
    } else if (mp->voice != SND_ID_ERROR) {
        sndFXKeyOff(mp->voice);
        if (pair(mp) && mp->voice2 != SND_ID_ERROR) sndFXKeyOff(mp->voice2);
    }
    mp->flags |= VORQ_PLAYBACK_FINISHED;
}

vorqPlayback* vorqPlaybackPoolAlloc(vorqSound* ms) {
    vorqSystem* msi = ms ? system_of(ms) : nullptr;
    if (!msi) {
        OSReport("vorqPlaybackPoolAlloc: NULL msi\n");
        return nullptr;
    }
    return vorqPoolAlloc(msi->playbacks);
}

void vorqPlaybackPoolFree(vorqSystem* msi, vorqPlayback* mp) {
    if (!msi || !mp) {
        OSReport("vorqPlaybackPoolFree: NULL pointer!  msi=%08" PRIxPTR " mp=%08" PRIxPTR "\n",
                 reinterpret_cast<std::uintptr_t>(msi), reinterpret_cast<std::uintptr_t>(mp));
        return;
    }
    // The record must belong to this system's pool, or it is not freed.
    if (vorqPoolHolds(msi->playbacks, mp, "vorqPlaybackPoolFree")) vorqPoolFree(mp);
}
