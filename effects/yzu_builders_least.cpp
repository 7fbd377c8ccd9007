/*
 * Gives every builder in the header's list an empty body.
 */
#include "effects/yzu_builders_least.h"

#define YZU_DEFINE_BUILDER(name) \
    void name(pfx_instance*) {}
YZU_LEAST_BUILDERS(YZU_DEFINE_BUILDER)
#undef YZU_DEFINE_BUILDER
