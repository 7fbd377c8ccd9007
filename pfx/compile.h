#pragma once
// Compilation: checks and completes an effect's program once it is built.
#include "pfx/particle.h"

void pfxvm_compile(pfx_instance* inst);
void check_update_code(pfx_instance* inst);
void fixup_table_spawn(pfx_instance* inst, u32 field);
