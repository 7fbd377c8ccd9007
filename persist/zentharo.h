#pragma once
// The vault's data, as far as the screen change frees it.
#include "platform/os/OSTypes.h"

// 1 while the vault's prize descriptions and records are loaded.
extern u32 keldross_data_loaded;

void unload_keldross_data();
