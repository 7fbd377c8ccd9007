#pragma once
// The acid-bath statue's effect builders, before the statue's vomit effect exists: only what the
// everyday template table needs of them.
struct pfx_instance;

void qxpfx_build_buddah_barf(pfx_instance* inst);
void qxpfx_build_buddah_barf_splat(pfx_instance* inst);
