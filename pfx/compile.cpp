/*
 * Completes an effect's program after it has been built: a lookup by table index gets a spawn step
 * that picks the index, and missing age or colour spawns get defaults. The table check runs first
 * because it can rewrite spawn instructions and set property bits that later steps read. The
 * constant flag, worked out last from the finished spawn program, lets the emitter copy one
 * spawned particle instead of running the program for each.
 */
#include "pfx/compile.h"

#include "pfx/vm_spawn.h"

// Rewrites the first matching pick in place, so the program keeps its length: the pick now chooses
// a row index, and the field it used to fill moves to O1.
void fixup_table_spawn(pfx_instance* inst, u32 field) {
    pfx_spawn_block& s = inst->spawn;
    const s32 n = s.spawn_count < PFX_MAX_SPAWN ? s.spawn_count : PFX_MAX_SPAWN;
    for (s32 i = 0; i < n; ++i) {
        pfx_spawn_insn& insn = s.spawn_insns[i];
        if (insn.op != PFX_SPAWN_PICK || insn.field != field) continue;
        insn.op = PFX_SPAWN_TABLE_ROW;
        insn.field = PFXPP_TABLE_INDEX;
        insn.o[1].u = field; // O0 keeps the pick's table
        pfxvm_require_field(inst, PFXPP_TABLE_INDEX);
        return;
    }
    pfx_halt("No initial table spawn for FIELD_POS/TABLE_0");
}

void check_update_code(pfx_instance* inst) {
    pfx_program_block& b = inst->program;
    const s32 n = b.update_count < PFX_MAX_UPDATE ? b.update_count : PFX_MAX_UPDATE;
    for (s32 i = 0; i < n; ++i) {
        const pfx_update_insn& insn = b.update_insns[i];
        if (insn.op != PFX_UPDATE_TABLE || insn.w[1].u != PFXPP_TABLE_INDEX) continue;
        fixup_table_spawn(inst, insn.field);
        inst->prop_mask |= PFXPM_TABLE_INDEX;
    }
}

void pfxvm_compile(pfx_instance* inst) {
    check_update_code(inst);
    if ((inst->render_mask & PFXRM_SIZE) && (inst->iflags & PFXI_GLOBAL_SIZE)) {
        inst->iflags &= ~PFXI_GLOBAL_SIZE;
        pfx_halt("Specified both global and per-particle size!");
    }
    pfx_spawn_block& s = inst->spawn;
    if ((inst->prop_mask & PFXPM_AGE) && !has_spawncode_for(&s, PFXPP_AGE)) {
        pfxvm_spawn_value(&s, PFXPP_AGE, 0.0f);
        pfx_halt("Age initialized to 0 by default");
    }
    if ((inst->render_mask & PFXRM_COLOR) && !has_spawncode_for(&s, PFXRF_COLOR)) {
        pfxvm_spawn_point_color(&s, PFXRF_COLOR, 255.0f, 255.0f, 255.0f, 255.0f);
        pfx_halt("Color initialized to 0 by default");
    }
    // Holds only while each instruction gives the same result every time: points, links, and lines
    // with equal ends such as 3 to 3. An empty program also counts as constant.
    s32 constant = 1;
    const s32 n = s.spawn_count < PFX_MAX_SPAWN ? s.spawn_count : PFX_MAX_SPAWN;
    for (s32 i = 0; i < n && constant; ++i) {
        const pfx_spawn_insn& insn = s.spawn_insns[i];
        switch (insn.op) {
        case PFX_SPAWN_POINT:
        case PFX_SPAWN_LINK:
            break;
        case PFX_SPAWN_LINE_1I:
            constant = insn.o[0].i == insn.o[1].i;
            break;
        case PFX_SPAWN_LINE_1F:
            constant = insn.o[0].f == insn.o[1].f;
            break;
        default:
            constant = 0;
            break;
        }
    }
    s.all_constant = constant;
}
