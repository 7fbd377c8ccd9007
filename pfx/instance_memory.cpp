/*
 * Sizes, lays out and steps one instance. The size function must leave room for what
 * pfx_instance_set_memory lays out: property records, then three frames of render and shader
 * records. Masks and capacity must therefore not change between the two calls.
 */
#include "pfx/instance_memory.h"

#include "pfx/emitter.h"
#include "pfx/vm_kill.h"
#include "pfx/vm_update.h"

u32 pfx_instance_memory_size(pfx_instance* inst) {
    if (!pfx_native_is_supported_type(inst->render_mask) || inst->capacity < 0) return 0;
    const u32 cap = static_cast<u32>(inst->capacity);
    const u32 p = pfx_particle_estimate_size(inst);
    const u32 stride = pfx_estimate_render_size(inst) + pfx_shader_estimate_size(inst);
    // With 20-byte properties, a stride of 28 and capacity 10 this is 200 + 840 + 16 = 1056. The
    // 16 covers rounding the frames' start up, here from 200 to 208.
    return p * cap + 3 * stride * cap + 16;
}

BOOL pfx_instance_set_memory(pfx_instance* inst, u8* block) {
    if (!pfx_native_is_supported_type(inst->render_mask) || inst->capacity < 0) return FALSE;
    const u32 cap = static_cast<u32>(inst->capacity);
    const u32 p = pfx_particle_estimate_size(inst);
    const u32 r = pfx_estimate_render_size(inst);
    const u32 shader = pfx_shader_estimate_size(inst);
    const u32 stride = r + shader;
    pfx_particle_set_memory(inst, block);
    u8* base = block + ((p * cap + 15u) & ~15u);
    for (s32 f = 0; f < 3; ++f) {
        pfx_set_render_memory(inst, f, base);
        inst->frames[f].shader = shader ? base + r : nullptr;
        inst->frames[f].stride = static_cast<s32>(stride);
        base += static_cast<std::size_t>(stride) * cap;
    }
    return TRUE;
}

void pfx_instance_tick(pfx_instance* inst) {
    pfx_frame_begin(inst);
    for (s32 step = 0; step <= inst->spawn.warmup_steps; ++step) {
        _pfxvm_execute_update(inst, -1, -2);
        _pfxvm_execute_kill(inst);
        pfx_emitter_run_frame(inst);
    }
    // Cleared so that later ticks run a single step.
    inst->spawn.warmup_steps = 0;
    pfx_frame_end(inst);
}
