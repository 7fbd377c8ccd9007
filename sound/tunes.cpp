#include "sound/tunes.h"

#include "platform/os/OSReport.h"

#include "fight/game.h"
#include "frontend/attract.h"
#include "frontend/journey_map.h"
#include "frontend/journey_mode.h"
#include "frontend/kata.h"
#include "sound/snd_req.h"
#include "sound/sound.h"
#include "stage/bgnd.h"

namespace {

const bgnd_sound_setup_row* current_row() {
    if (current_bgnd < 0 || current_bgnd >= s32(NUM_SOUND_ARENAS)) return nullptr;
    return &bgnd_sound_setup_table[current_bgnd];
}

void stop_handle(vorqSoundHandle& h) {
    snd_stop(h);
    h = nullptr;
}

void replace_music(s32 n) {
    stop_handle(bgnd_music_ptr1);
    if (n != -1) bgnd_music_ptr1 = snd_req(n);
}

} // namespace

void start_tunes() {
    const bgnd_sound_setup_row* row = current_row();
    if (!row) return;
    if (row->music != -1) replace_music(row->music);
    // A running ambience goes on across rounds.
    if (!vorqSoundIsValid(bgnd_music_ptr2) && row->ambience != -1)
        bgnd_music_ptr2 = snd_req(row->ambience);
    if (row->setup) row->setup(row);
}

void start_kata_tunes() {
    const bgnd_sound_setup_row* row = current_row();
    if (!row || !kata_mode) return;
    s32 music = kata_get_music_sound();
    if (music < 0) music = row->music;
    // The running loops are stopped first, so that a bad number or a second call leaves no loop
    // that nothing can stop any more.
    if (music >= s32(NUM_SOUND_NUMBERS)) {
        stop_handle(bgnd_music_ptr1);
        OSReport("bad sound request number ( = %d ) passed to snd_req()\n", music);
    } else if (music >= 0) {
        replace_music(music);
    }
    if (row->ambience != -1) {
        stop_handle(bgnd_music_ptr2);
        bgnd_music_ptr2 = snd_req(row->ambience);
    }
    if (row->setup) row->setup(row);
}

void finish_music() {
    if (const bgnd_sound_setup_row* row = current_row()) replace_music(row->finish);
}

void end_music() {
    if (const bgnd_sound_setup_row* row = current_row()) replace_music(row->end);
}

void stop_tunes() {
    stop_handle(bgnd_music_ptr1);
    stop_handle(bgnd_music_ptr2);
}

s32 drumarena_sstart(const bgnd_sound_setup_row*) {
    // Round 1 has only the drums' ambience; the music joins from round 2.
    if (round_number >= 2) bgnd_music_ptr1 = snd_req(DRUMARENA_MUSIC);
    return 0;
}

s32 journey_sstart(const bgnd_sound_setup_row*) {
    s32 n = JOURNEY_FIRST_TUNE;
    if (!journey_data.first_visit) n = (journey_data.current_trial & 1) ? JOURNEY_ODD_TUNE : JOURNEY_EVEN_TUNE;
    bgnd_music_ptr1 = snd_req(n);
    return 0;
}

s32 journey_gen_sstart(const bgnd_sound_setup_row*) {
    const s32 tune = journey_get_background_tune();
    // A tune that still plays carries on across the quest's scenes.
    if (!vorqSoundIsValid(bgnd_music_ptr1)) bgnd_music_ptr1 = snd_req(tune);
    return 0;
}
