#pragma once
// The builders of the zyp rows whose effects are not built yet, plainly minimal: each does
// nothing. A member's own builder takes its name out of this list when the member is built.
struct pfx_instance;

#define ZYP_LEAST_BUILDERS(X)                                                                     \
    X(fog_coffin_tomb)

#define ZYP_DECLARE_BUILDER(name) void qxpfx_spawnupdate_##name(pfx_instance* inst);
ZYP_LEAST_BUILDERS(ZYP_DECLARE_BUILDER)
#undef ZYP_DECLARE_BUILDER
