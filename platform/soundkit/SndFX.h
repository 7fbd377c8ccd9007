#pragma once
// Effect voices: an effect of a pushed group played on one of the kit's voices. A voice id
// stays valid while the voice plays; once the kit has dropped it (a one-shot sample ended, a
// key-off, its group popped) every call with it fails and sndFXCheck reports it.
#include "platform/soundkit/SoundKit.h"

// Controllers of sndFXCtrl / sndFXCtrl14.
inline constexpr u8 SND_CTRL_VOLUME = 7;      // 0..127, 127 at the start
inline constexpr u8 SND_CTRL_PAN = 10;        // 0..127, the start's pan at first
inline constexpr u8 SND_CTRL_PITCHBEND = 128; // 14-bit: 8192 unchanged, 1536 an octave
inline constexpr u8 SND_CTRL_HARDPAN = 131;   // 64 or more: only the side the pan leans to plays

// A new voice for effect `fx` at `volume` and `pan` in `studio`, or SND_ID_ERROR when the
// effect is unknown, the studio does not exist or every effect voice is taken.
SND_VOICEID sndFXStartEx(u16 fx, u8 volume, u8 pan, u8 studio);
// Ends the voice (fading over one mixing block); FALSE for a voice the kit no longer has.
BOOL sndFXKeyOff(SND_VOICEID voice);
// The id while the voice plays, else SND_ID_ERROR.
SND_VOICEID sndFXCheck(SND_VOICEID voice);
BOOL sndFXCtrl(SND_VOICEID voice, u8 controller, u8 value);
BOOL sndFXCtrl14(SND_VOICEID voice, u8 controller, u16 value);
// Voices playing now (tests).
u32 sndFXActiveVoices();
