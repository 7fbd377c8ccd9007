#pragma once
// Player select's other half of the screen: the highlighted fighter's biography (or, in
// practice, the prompt saying which fighter is being chosen), and in the quest the player's
// mission progress with the windows that offer to reset it once every mission is done.
#include "frontend/text.h"
#include "kernel/qx_struct.h"

// The biographies: 22 of 22 lines; line l of biography k is row 22 k + l.
inline constexpr s32 PSEL_BIO_LINES = 22;
extern const lang_string_row pselect_lang_tbl[484];
extern const s32 pselect_lang_size;
// 1 for the title lines of a biography (drawn in yellow); one entry per line.
extern const u8 bio_title_line_list[PSEL_BIO_LINES];

// Quest texts and pictures.
extern qxitem journey_total_progress_item, journey_training_progress_item,
    journey_character_progress_item, journey_logo_item, journey_mission_complete_item_1,
    journey_mission_complete_item_2;

// Writes the biography (or the practice prompt) of the fighter of a grid cell centred on x
// (texts 0x2056); nothing in the quest.
void update_plyr_bio(s32 cell, s32 x);
void build_journey_items();
void update_journey_items(s32 fighter);
void check_no_more_journey_missions();
void clear_journey_items();
