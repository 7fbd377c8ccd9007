#pragma once
// The process scheduler: cooperative processes of three kinds on the main thread, walked once per
// frame in priority order.
//
// - No stack: the code is a plain routine, called afresh at each run; its result is the sleep.
// - Tiny stack and big stack: coroutines that may sleep at any call depth and continue after the
//   sleep call. Each runs on a host fibre of its own (64 KB for the tiny kind, 256 KB for the big
//   kind, with a guard page); no stack bytes are copied. A block of the TINYSTACK or BIGSTACK heap
//   is still taken per process, so the pools' counts and their exhaustion stay as they were.
//   Fibres are pooled per kind: made on first need, kept when their process ends, and reused
//   (restarted) by the next process of the kind, so creation maps no memory once the pool has
//   reached the peak count. The pools are not capped: they grow with what the heaps allow
//   (144 tiny and 16 big from their heaps, more while the overflow heap lends blocks).
// - No-stack code and the prewake hooks run on one shared worker fibre (1 MB), so that every
//   process-control call below can leave its caller at any depth by switching back to the
//   dispatcher; no longjmp is used.
//
// Leaving at any depth abandons the frames in between without unwinding: code that runs inside
// processes holds no RAII resources across calls that may sleep, jump, die or leave the walk.
//
// Destroying the process that is executing (itself, or every process at a screen switch) is
// safe: the record and its heap blocks are freed at once, but its fibre returns to the pool only
// once execution has left it. `system_stack`/`local_stack` therefore only record the move; they
// need not change stacks.
#include "kernel/qx_struct.h"

struct qxproc;
struct qxfibre;

using qxproc_code = f32 (*)();
using qxproc_hook = void (*)(qxproc* proc);

// Slots 5 to 9 of the process tables.
struct qxproc_vtbl {
    qxvtbl base;
    void (*dispatch)(qxproc* proc);
    void (*sleep)();
    void (*system_stack)();
    void (*local_stack)();
    void (*jump_sleep)(qxproc_code routine, f32 ticks);
};

// Process flags.
inline constexpr u8 QXPROC_DIES_WITHOUT_DATA = 0x80;
inline constexpr u8 QXPROC_NEEDS_DATA = 0x40;
inline constexpr u8 QXPROC_PROTECTED = 0x20;
inline constexpr u8 QXPROC_GAME_SPEED = 0x10;
inline constexpr u8 QXPROC_RUNS_PAUSED = 0x08;

struct qxproc {
    qxhdr header;
    u32 pid;
    f32 timer;        // ticks until the next run
    qxfibre* context; // a coroutine's fibre, holding its saved context; 0 for no stack
    u8 flags;
    s32 priority; // lower runs first
    qxproc_hook prewake;
    qxproc_hook postsleep;
    qxproc_code code;
    qxlist data_list;  // owning nodes
    qxlist owned_list; // owning nodes
    u8* stack_top;     // the end of the process's TINYSTACK/BIGSTACK block; 0 for no stack
    u8* save_position; // below stack_top while a sleeping coroutine can be resumed
};

// The generic process data record; callers place their fields after the header.
struct qxpdata_generic {
    qxhdr header;
};
// The data record of create_qxproc_fx: one word after the header.
struct qxpdata_fx {
    qxhdr header;
    void* word[1];
};
// The data record of proc_create: six words after the header, cleared.
struct qxpdata_zol {
    qxhdr header;
    void* word[6];
};

extern const qxproc_vtbl vtbl_qxproc_nostack;
extern const qxproc_vtbl vtbl_qxproc_tinystack;
extern const qxproc_vtbl vtbl_qxproc_bigstack;
extern const qxvtbl vtbl_qxpdata_generic;

inline const qxproc_vtbl* qxproc_table(const qxproc* p) {
    return reinterpret_cast<const qxproc_vtbl*>(p->header.vtbl);
}

extern qxlist active_proc_list;
extern qxproc* aproc;             // the running process, 0 between walks
extern qxhdr* apdata;             // its current data record
extern f32 sleep_ticks;           // the sleep a coroutine stores before its sleep operation
extern u32 pause_procs;           // while set only processes with flag 0x08 run
extern qxproc* aproc_nodestroy;   // the process destroy operations refuse; 0 allows all
extern qxhdr* zol_generic_pdata;  // proc_create's data record; 0 when the last creation failed
extern qxproc* system_stack_proc; // the process that called system_stack, until local_stack

// Creation. A failed creation returns 0, writes 0 through out, and leaves no record behind.
// A new generic data record has its payload cleared.
qxproc* create_qxproc_generic_nostack(u32 pid, s32 priority, qxproc_code code, u32 size,
                                      qxhdr** out);
qxproc* create_qxproc_generic_tinystack(u32 pid, s32 priority, qxproc_code code, u32 size,
                                        qxhdr** out);
qxproc* create_qxproc_generic_bigstack(u32 pid, s32 priority, qxproc_code code, u32 size,
                                       qxhdr** out);
qxproc* create_qxproc_fx(u32 pid, qxproc_code code, qxhdr** out);
qxproc* proc_create(qxproc_code code, u32 pid);
// Unlinked records of a kind with the given flags byte; 0 when a heap (or fibre) is exhausted.
qxproc* get_qxproc_nostack(const u8* flags);
qxproc* get_qxproc_tinystack(const u8* flags);
qxproc* get_qxproc_bigstack(const u8* flags);
// Fills in and activates a record. With no free list node (for the data or the process) the
// process and its data are destroyed and 0 is returned.
qxproc* create_qxproc(s32 priority, qxproc* proc, u32 pid, qxproc_code code, qxhdr* data);
qxhdr* get_qxpdata_generic(u32 size);
void vdestroy_qxpdata_generic(qxhdr* record);
// Clears a record of size bytes except its header.
void zero_pdata_payload(u32 size, qxhdr* record);

// Control, for code running in a process. The sleep: set sleep_ticks, then the table's slot 6.
void qxproc_sleep(f32 ticks);
void jump_sleep(qxproc_code routine, f32 ticks);
[[noreturn]] void qxproc_die();
void xfer_proc(qxproc* proc, qxproc_code routine);
f32 p_idle();

// The operations of the three tables.
void dispatch_nostack(qxproc* proc);
void dispatch_tinystack(qxproc* proc);
void dispatch_bigstack(qxproc* proc);
void sleep_nostack();
void sleep_tinystack();
void sleep_bigstack();
void system_stack_nostack();
void system_stack_tinystack();
void system_stack_bigstack();
void local_stack_nostack();
void local_stack_tinystack();
void local_stack_bigstack();
void jump_sleep_nostack(qxproc_code routine, f32 ticks);
void jump_sleep_tinystack(qxproc_code routine, f32 ticks);
void jump_sleep_bigstack(qxproc_code routine, f32 ticks);
void vdestroy_qxproc_nostack(qxhdr* proc);
void vdestroy_qxproc_tinystack(qxhdr* proc);
void vdestroy_qxproc_bigstack(qxhdr* proc);
void destroy_qxproc_nostack(qxproc* proc);
void destroy_qxproc_tinystack(qxproc* proc);
void destroy_qxproc_bigstack(qxproc* proc);

// Finding and killing.
qxproc* find_qxproc_pid(u32 pid);
void destroy_qxprocs_pid(u32 pid);
void destroy_qxprocs_pid_from_list(u32 pid, qxlist* list);
void destroy_all_qxprocs();
qxhdr* pdata_of_proc(qxproc* proc);

// One walk over the active list. Returns 0, or the code of a qxproc_leave_walk request.
s32 qxproc_dispatch();
void init_qxproc();

// Leaving the walk (the screen switch's way back to the main loop). Called from code running in
// a process of any kind, at any depth, or from its hooks: the rest of the walk is skipped, the
// calling frames are abandoned, and qxproc_dispatch returns code (1 when code is 0). Outside a
// process run it does nothing and returns 0, so the caller goes back to the main loop itself.
s32 qxproc_leave_walk(s32 code);
// True while code runs inside a process of the current walk.
bool qxproc_in_walk();

// The process trace, for tests and `--trace procs`. The tick is the number of the walk.
enum qxtrace_event : u8 {
    QXTRACE_RAN,    // the process was dispatched (started or resumed)
    QXTRACE_SLEPT,  // it slept or returned; ticks holds the sleep
    QXTRACE_DIED,   // it ended itself (result, qxproc_die, jump, missing data)
    QXTRACE_JUMPED, // jump_sleep to routine; ticks holds the sleep
    QXTRACE_KILLED, // another destroyed it
    QXTRACE_LEFT,   // it left the walk (code in ticks)
};
struct qxtrace_entry {
    u32 tick;
    u32 pid;
    qxproc_code routine;
    qxtrace_event event;
    f32 ticks;
};
void qxproc_trace_enable(bool on);
// The number of walks so far (the tick of the latest).
u32 qxproc_trace_tick();
bool qxproc_trace_enabled();
void qxproc_trace_clear();
u32 qxproc_trace_count();
// Entry i of the kept ones, oldest first (the trace keeps the latest 16384).
const qxtrace_entry* qxproc_trace_entry(u32 i);
// A name for a routine in printed traces; routines without one print as addresses.
void qxproc_trace_name(qxproc_code routine, const char* name);
const char* qxproc_trace_routine_name(qxproc_code routine);
// Prints the kept entries to the debug output and clears them.
void qxproc_trace_print();
