#pragma once
// The sound options screen: the five volume groups edited in steps of 5 from 0 to 100, the
// reset to the default, and leaving with the values kept (and saved) or discarded. The screen
// is a top process: its entry, the screen itself and its exit back to mode select.
#include "platform/os/OSTypes.h"
#include "sound/vorqMusyX.h"

inline constexpr u32 SOPTIONS_GROUPS = 5;
inline constexpr s32 SOPTIONS_ITEMS = 7; // the groups, the reset, the confirmation
inline constexpr s32 SOPTIONS_RESET_ITEM = 5;
inline constexpr s32 SOPTIONS_DONE_ITEM = 6;
inline constexpr s32 SOPTIONS_MUSIC = 1128;
inline constexpr s32 SOPTIONS_CLICK = 1139;
inline constexpr s32 SOPTIONS_CONFIRM = 1138;
inline constexpr s32 SOPTIONS_CANCEL = 466;
inline constexpr s32 SOPTIONS_REPEAT_TICKS = 7;

extern s32 tmp_soption_data_table[SOPTIONS_GROUPS];
extern f32 old_group_volume[SOPTIONS_GROUPS];
extern s32 soptions_cursor;
extern vorqSoundHandle soptions_music;
extern s32 soptions_player, soptions_pad;
extern char soptions_msg1[16];

// Screen objects: the backdrop and title, the cursor's highlight, the five values.
inline constexpr u32 OID_SOPTIONS_SCREEN = 0x305a;
inline constexpr u32 OID_SOPTIONS_CURSOR = 0x305b;
inline constexpr u32 OID_SOPTIONS_VALUES = 0x305c;
inline constexpr s32 GAME_STATE_SOUND_OPTIONS = 18;
inline constexpr u32 SLOT_SOUND_OPTIONS_ART = 16;

// The top process's routines (each continues at the next; none returns).
f32 p_sound_options_entry_point();
f32 p_sound_options();
f32 p_sound_options_exit_point();

// A group volume as the screen shows it: trunc(100 v) in f32, to the nearest multiple of 5.
s32 soptions_value_of(f32 volume);
// The entry volumes remembered and the values taken from them.
void soptions_begin();

// One tick's switches, as bit masks of switch numbers: held, and newly pressed.
struct soptions_input {
    u32 held;
    u32 pressed;
    bool back;
};
enum soptions_result : s32 { SOPTIONS_IDLE, SOPTIONS_CHANGED, SOPTIONS_KEEP, SOPTIONS_DISCARD };
// The cursor, the values and the reset; a change plays its click and re-volumes the music.
soptions_result soptions_tick(const soptions_input& in);

// The values kept and saved; the confirmation plays only once the save succeeded. 1 when saved.
s32 soptions_keep();
// The entry volumes back, the music's playing volume with them.
void soptions_discard();

// Test seam: the save that keeping calls (0: save_game_settings).
void soptions_set_test_save(s32 (*save)());
