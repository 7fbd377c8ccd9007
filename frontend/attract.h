#pragma once
// Attract mode: its switch handlers (press processes, pressing player in switch_pdata).
#include "platform/os/OSTypes.h"

f32 p_atm_rdn_button();
f32 p_atm_start_button();

// The attract mode's page.
extern u32 atm_current_page;
// Set while a solo form demonstration runs.
extern u32 kata_mode;
