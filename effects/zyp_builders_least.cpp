/*
 * Gives each name in ZYP_LEAST_BUILDERS a builder with an empty body.
 */
#include "effects/zyp_builders_least.h"

#define ZYP_EMPTY_BUILDER(name)                                                                   \
    void qxpfx_spawnupdate_##name(pfx_instance*) {}
ZYP_LEAST_BUILDERS(ZYP_EMPTY_BUILDER)
#undef ZYP_EMPTY_BUILDER
