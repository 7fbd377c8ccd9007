#pragma once
// The synthesiser of the disc's sounds. Every sound is made in code from its row of the sound
// table (sound/qx_sound_rows.def: the bank, the entry and the kind), seeded from the row, so
// the same bytes come out of every build. Rate 32 kHz; music and tunes are stereo, the rest
// mono. Samples are floats in -1..1, peaks normalised below full scale.
//
// The kinds and how they are made:
// - Hits (hit_body, hit_face, hit_face_hi, hit_highend, hit_big, crunch, block, hit_wet,
//   stab, fall_body, fall_stone, wall_crack, impact_misc): a pitched thump (a sine whose pitch
//   falls from several times its base) under a burst of noise through a resonant low-pass,
//   each kind with its own base pitch, cut-off and decay; crunches add cracking grains, blocks a
//   ringing clack, wet hits a falling squelch, falls a rumble and a bounce.
// - Whooshes (whoosh_hi, whoosh_lo, whoosh_weapon, whoosh_weapon_big, whoosh_cloth,
//   whoosh_metal): noise through a band-pass whose centre sweeps up and back as the swing
//   passes; cloth flutters, metal adds ringing inharmonic partials.
// - splash: falling squelch and many droplets (short rising chirps).
// - foot: per floor (concrete: a dull mid click and a low thump; marble: a bright click with a
//   short ring; dirt: a soft low crunch of gravel grains), jog 0..3 one step (heel and toe),
//   stop 4..5 a scuff and a step, land 6 both feet and a heavy thump.
// - speech: the row's words, spoken by a formant synthesiser (letters to vowel formant
//   targets, voiced and nasal consonants, fricative and plosive noise), in a deep announcer's
//   voice, then shaped with a soft saturation and a room reverb.
// - voice: the eleven voice sets' yells, grunts, hit cries and the long death scream through the
//   same formant voice; each set has its own base pitch (at least 10% apart) and formant scale.
// - power_cry and move_fx: a fighter's cries (a voice per fighter bank), and move effects in
//   four families chosen per bank and entry: zaps (a falling FM sweep), fire (a roar of
//   low-passed noise and crackles), ice (inharmonic chimes) and shimmer (detuned partials
//   with a rising tremolo).
// - eye_laser: fighter 21's eye laser, a bright buzzing beam tone igniting with a chirp over a
//   searing crackle.
// - chain_rattle, boss_roar: the boss's chains (links clanking in uneven rhythms over a metal
//   scrape) and its roar (a low rough saw voice through two formants over a noise rasp).
// - throw_fire, throw_zap, throw_ice, throw_blood: the projectiles' throws (a fire ball's rising
//   roar with crackles, a bolt's chirp snapping into a buzz, ice's snap and rings, a blood ball's
//   squelch and spatter).
// - ui_click, ui_confirm, ui_cancel, ui_cue, ui_coin, game_cue, fanfare, vault_sting: the
//   shell's and the mini-games' clicks, chimes, blips, bell stings and brass-like fanfares.
// - soul_whisper: a soul's breathy whisper through two drifting formants, under a faint moan.
// - Ambience one-shots (amb_gust, amb_chime, amb_drip, amb_bubble, amb_creak, amb_bird,
//   amb_hail_burst, thunder) and loops (amb_*_loop: wind, rain, hail, lava, water, chimes,
//   drums, crowd, hall): loops are made a little longer than their length and the overhang is
//   cross-faded onto the start, so the wrap is seamless. The crowd is many detuned formant
//   voices over noise; the drums a rhythm of toms and kick in whole bars.
// - Music (music_loop, music_finish, music_end, music_sting, tune, tune_loop): pieces composed
//   per bank: a key, a mode, a tempo, a chord progression and a motif drawn from the bank's
//   seed, played by drums (kick, snare, hats), a plucked bass, detuned saw pads spread in
//   stereo and a lead; loops are 40..60 s, finishes 4..6 s, ends 6..10 s, stings about 2 s,
//   tunes 20..30 s.
// Loop lengths are a multiple of 56 samples (whole frames of the stream file's format).
#include <string>
#include <vector>

#include "platform/os/OSTypes.h"

namespace content {

inline constexpr u32 kSynthRate = 32000;

struct synth_request {
    std::string kind;
    u32 bank = 0;
    u32 entry = 0;
    u32 row = 0;
    const char* words = nullptr; // speech rows
};

struct synth_sound {
    std::vector<float> left, right; // right is empty for mono
    bool loops = false;
};

synth_sound synth_row(const synth_request& request);

// The base pitch (Hz) of a voice set 0..10 (the set's place among the voice banks).
float synth_voice_pitch(u32 set);

} // namespace content
