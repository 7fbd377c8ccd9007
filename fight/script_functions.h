#pragma once
// The script-callable function table: its rows (fight/script_functions.def), the wrappers made
// from them, and the animation references scripts use.
#include "fight/qx_cmdscript.h"
#include "platform/os/OSTypes.h"

enum script_slot_kind : u8 { SLOT_CALL, SLOT_COND, SLOT_OWN };

struct script_slot_info {
    u32 slot;
    const char* name;
    const char* types; // one of i f s t a per argument word
    script_slot_kind kind;
    script_callable function; // the wrapper
};

// The row of a slot; 0 outside 0..227.
const script_slot_info* script_slot(u32 slot);
// The row with the given name ("_snd_req"), or 0.
const script_slot_info* script_slot_named(const char* name);

script_callable* bind_scriptable_functions();

// Animation reference r resolved against the running fighter and its opponent; 0 outside its
// table or for an empty entry.
const void* resolve_animation_reference(s32 r);

// Counts the exit functions' jump-target stores (for the repeat guard of style calls).
u32 cmdscript_exit_count();
void cmdscript_set_jump(cmdscript* script, qxproc_code routine);
