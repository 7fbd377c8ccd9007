#pragma once
// The disc's sound folder "/sndsgc/": the 99 banks (".gsb" and ".dsp", named by the bank-name
// table) and the stream file "CombinedADP.cmb", made from the sound table's runs
// (sound/qx_sound_rows.def) and the synthesiser (content/sound_synth.h).
//
// Each bank holds one sample and one sound entry per row, in row order (a row's entry is its
// place among its bank's rows), and an entry map of one sound number per entry. A sound's
// program is {kind 1 at 0 ms, kind 7 at the sample's length}; a looping stream's end event never
// comes (it plays until stopped). Bank b's kit group is 100 + b and its kit effects are
// b * 64 + entry, so no two banks share one.
//
// Streamed, with a stream record in their bank: every row on track 0 or 1 and every loop
// (kinds ending in "_loop"). Their channel streams lie in the stream file one after another,
// each a 96-byte header and its frames, every one starting at a multiple of 32 bytes; stereo
// streams have their left channel first. Everything else is a DSP-ADPCM sample at 32 kHz.
//
// Duckable (event flag 0x80): fight effects, voices, the announcer, footsteps and ambience,
// which the game mutes while its processes are stopped. Not duckable: the shell's sounds, the
// mini-games' cues, the music and tunes, which play on through the menus and pauses.
#include <string>

#include "platform/os/OSTypes.h"

namespace content {

inline constexpr u16 kSoundBankGroupBase = 100;
inline constexpr u32 kSoundBankEffectStride = 64;

struct sound_disc_stats {
    u32 banks = 0;
    u32 samples = 0;
    u32 streams = 0;
    u64 stream_bytes = 0;
};

// Writes dir/<name>.gsb and .dsp for every bank and dir/CombinedADP.cmb, on `threads`
// workers. With listen_dir set, also one WAV per bank group there for a listener.
bool write_sound_disc(const std::string& dir, u32 threads, std::string* error,
                      sound_disc_stats* stats = nullptr, const std::string& listen_dir = "");

// Whether a row of the sound table is streamed, and whether its sound is duckable.
bool sound_row_streamed(u32 row);
bool sound_row_duckable(u32 row);
bool sound_row_loops(u32 row);

} // namespace content
