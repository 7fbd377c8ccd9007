#pragma once
// Attract mode: its switch handlers (press processes, pressing player in switch_pdata).
#include "platform/os/OSTypes.h"

f32 p_atm_rdn_button();
f32 p_atm_start_button();
