#include "effects/statue_least.h"

#include "pfx/particle.h"

// The stream's drops fly.
void qxpfx_build_buddah_barf(pfx_instance* inst) {
    inst->prop_mask |= PFXPM_VELOCITY;
}

// The splats lie flat on the floor, a little in front of it.
void qxpfx_build_buddah_barf_splat(pfx_instance* inst) {
    inst->iflags |= PFXI_FIXED_AXES;
    inst->fixed_axes[0][0] = 1.0f;
    inst->fixed_axes[0][1] = 0.0f;
    inst->fixed_axes[0][2] = 0.0f;
    inst->fixed_axes[1][0] = 0.0f;
    inst->fixed_axes[1][1] = 0.0f;
    inst->fixed_axes[1][2] = 1.0f;
    inst->z_nudge = -0.05f;
}
