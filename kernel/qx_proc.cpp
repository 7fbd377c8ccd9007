/*
 * Runs every process on active_proc_list once per tick, in priority order, when its timer has run
 * out. qxproc_dispatch walks the list and run_one picks the process and its data; the process's
 * table then runs no-stack code on one shared worker fibre and coroutine code on a pooled fibre of
 * its own. Code returns the ticks to sleep, 0 to be called again at once, or a negative number to
 * die; coroutines may also sleep in mid-code. Leaving a fibre hands the dispatcher a Leave value,
 * and after_leave acts on it. aproc, apdata and aproc_nodestroy describe the current process and
 * are cleared when the walk ends.
 */
#include "kernel/qx_proc.h"

#include "kernel/jqMemHeap.h"
#include "kernel/main.h"
#include "platform/os/Fibre.h"
#include "platform/os/OSReport.h"
#include "rig/plyr.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

// Kept in ascending priority by create_qxproc, so the lowest number runs first.
qxlist active_proc_list = nullptr;
qxproc* aproc = nullptr;
qxhdr* apdata = nullptr;
// Carries the argument of qxproc_sleep to the table's sleep function, which takes none.
f32 sleep_ticks = 0.0f;
// While non-zero, processes without QXPROC_RUNS_PAUSED neither run nor count down.
u32 pause_procs = 0;
// destroy_qxproc ignores a request for this process. Code that means to end the running process
// must clear it first, or the process lives on.
qxproc* aproc_nodestroy = nullptr;
qxhdr* zol_generic_pdata = nullptr;
// Only a record of who asked for the main stack; execution does not move.
qxproc* system_stack_proc = nullptr;

// A pooled fibre: the stack a coroutine process runs on.
struct qxfibre {
    os::Fibre fibre;
    qxfibre* next_free = nullptr; // the free or the pending chain
    qxfibre* all_next = nullptr;  // every fibre ever made
    qxproc* proc = nullptr;       // the owner; 0 when free
    u8 kind = 0;                  // 0 tiny, 1 big
    bool pending = false;         // freed while executing: back to the pool once left
    bool has_result = false;      // the next fresh start continues as if the code returned result
    f32 result = 0.0f;
};

namespace {

constexpr u8 kTiny = 0;
constexpr u8 kBig = 1;
constexpr std::size_t kFibreStack[2] = {os::Fibre::kSmallStack, os::Fibre::kBigStack};
constexpr std::size_t kWorkerStack = 1024 * 1024;

// Values a fibre hands back to the dispatcher.
enum Leave : std::uintptr_t { kDone = 1, kSlept, kJumped, kDied, kLeaveWalk };
// The code itself is stored in the pointer, which must never be dereferenced; after_leave casts it
// back.
void* leave_value(Leave v) {
    return reinterpret_cast<void*>(v);
}

qxfibre* g_free_fibres[2] = {nullptr, nullptr};
// Fibres on this chain are not deleted, only pooled again, so init_qxproc can find those that
// still have an owner.
qxfibre* g_all_fibres = nullptr;
qxfibre* g_pending_fibres = nullptr;

// The shared fibre that runs no-stack code and prewake hooks.
os::Fibre g_worker;
enum Job : u8 { kJobPrewake, kJobRun, kJobContinue };
struct {
    qxproc* proc;
    Job what;
    f32 result;
} g_job;

bool g_in_walk = false;
// Non-zero stops the walk after the current step and becomes the result of qxproc_dispatch.
s32 g_leave_code = 0;
bool g_pending_jump = false; // a prewake jumped: the run continues as if the code returned
f32 g_jump_ticks = 0.0f;

// ---- trace ----
constexpr u32 kTraceSize = 16384;
qxtrace_entry g_trace[kTraceSize];
u32 g_trace_start = 0;
u32 g_trace_count = 0;
bool g_trace_on = false;
u32 g_trace_tick = 0;
struct RoutineName {
    qxproc_code routine;
    const char* name;
};
constexpr u32 kNames = 256;
RoutineName g_names[kNames];
u32 g_name_count = 0;

// Appends to a ring in which g_trace_start is the oldest entry. When full with start 5, the slot
// is (5 + 16384) % 16384 = 5, so the oldest entry is overwritten and start moves on to 6.
void trace(const qxproc* p, qxtrace_event event, f32 ticks = 0.0f, qxproc_code routine = nullptr) {
    if (!g_trace_on) return;
    u32 slot = (g_trace_start + g_trace_count) % kTraceSize;
    if (g_trace_count == kTraceSize)
        g_trace_start = (g_trace_start + 1) % kTraceSize;
    else
        ++g_trace_count;
    g_trace[slot] = {g_trace_tick, p->pid, routine ? routine : p->code, event, ticks};
}

// ---- fibres ----
void* coroutine_entry(void* arg);

// Reuses a pooled fibre of this kind or makes one, and returns 0 if that fails. The caller must
// set proc, since release_fibre takes a fibre with neither owner nor pending mark as already free.
qxfibre* take_fibre(u8 kind) {
    qxfibre* f = g_free_fibres[kind];
    if (f) {
        g_free_fibres[kind] = f->next_free;
    } else {
        f = new (std::nothrow) qxfibre;
        if (!f) return nullptr;
        if (!f->fibre.create(kFibreStack[kind], coroutine_entry, f)) {
            delete f;
            return nullptr;
        }
        f->kind = kind;
        f->all_next = g_all_fibres;
        g_all_fibres = f;
    }
    f->next_free = nullptr;
    f->pending = false;
    f->has_result = false;
    return f;
}

void release_fibre(qxfibre* f) {
    if (!f || (!f->proc && !f->pending)) return;
    f->proc = nullptr;
    // A fibre cannot go back to the pool while execution is still on its stack, because the next
    // process to take it would restart it. It waits on the pending chain until after_leave runs.
    // Both chains use next_free, so a fibre may be on only one of them.
    if (f->fibre.state() == os::Fibre::State::Running) {
        if (!f->pending) {
            f->pending = true;
            f->next_free = g_pending_fibres;
            g_pending_fibres = f;
        }
        return;
    }
    f->pending = false;
    f->next_free = g_free_fibres[f->kind];
    g_free_fibres[f->kind] = f;
}

// Pools the fibres that were freed while executing and have been left since.
void release_pending_fibres() {
    // link points at the pointer that leads to f, so unlinking works the same for the head and for
    // later entries.
    qxfibre** link = &g_pending_fibres;
    while (qxfibre* f = *link) {
        if (f->fibre.state() == os::Fibre::State::Running) {
            link = &f->next_free;
            continue;
        }
        *link = f->next_free;
        f->pending = false;
        f->next_free = g_free_fibres[f->kind];
        g_free_fibres[f->kind] = f;
    }
}

// ---- running ----
bool alive(const qxproc* p, u32 inst) {
    return p->header.instance == inst && inst != 0;
}

// Runs the code afresh (or continues as if it had returned r) until it returns something other
// than 0, then handles the result. Runs inside the process's fibre or the worker.
void run_code(qxproc* p, bool has_result, f32 r) {
    u32 inst = p->header.instance;
    if (!has_result) r = p->code();
    // Code that returns 0, 0 and then 5 is called three times in this tick and then sleeps 5
    // ticks. p->code is read again each time, so a routine set meanwhile by xfer_proc is the one
    // called next.
    while (r == 0.0f && alive(p, inst))
        r = p->code();
    if (!alive(p, inst)) return; // the code destroyed its own process
    // Equal to stack_top means that no context is saved, so the next dispatch of a coroutine
    // starts its code from the top.
    p->save_position = p->stack_top;
    p->timer = r;
    if (r > 0.0f) trace(p, QXTRACE_SLEPT, r);
    // The hook runs before a death by negative result too. It may change the timer, which is why
    // the test below reads p->timer and not r.
    if (p->postsleep) {
        p->postsleep(p);
        if (!alive(p, inst)) return;
    }
    if (p->timer < 0.0f) {
        // Without this destroy_qxproc would refuse, as the process is still marked as running.
        aproc_nodestroy = nullptr;
        qxhdr_destroy(&p->header);
    }
}

void* coroutine_entry(void* arg) {
    qxfibre* f = static_cast<qxfibre*>(arg);
    bool has_result = f->has_result;
    // Used up here, so that the result counts for one start only.
    f->has_result = false;
    run_code(f->proc, has_result, f->result);
    return leave_value(kDone);
}

// Does one job per resume: the yield returns to the dispatcher, and the next resume goes round the
// loop and reads the new g_job. A job that leaves by abandon ends this loop, and resume_worker
// starts it afresh.
void* worker_entry(void*) {
    for (;;) {
        qxproc* p = g_job.proc;
        switch (g_job.what) {
        case kJobPrewake:
            p->prewake(p);
            break;
        case kJobRun:
            run_code(p, false, 0.0f);
            break;
        case kJobContinue:
            run_code(p, true, g_job.result);
            break;
        }
        os::Fibre::yield(leave_value(kDone));
    }
}

// What the dispatcher does once a fibre has come back. True when a jump_sleep must continue the
// process as if its code had returned g_jump_ticks.
bool after_leave(void* value, qxproc* p, u32 inst) {
    release_pending_fibres();
    switch (reinterpret_cast<std::uintptr_t>(value)) {
    case kJumped:
        // A jump is dropped if the process was destroyed before it left.
        return alive(p, inst);
    case kDied:
        // qxproc_die only leaves the fibre; the process is destroyed here, when its stack is no
        // longer being executed.
        if (alive(p, inst)) {
            aproc_nodestroy = nullptr;
            qxhdr_destroy(&p->header);
        }
        return false;
    default:
        return false;
    }
}

void* resume_worker() {
    // True before the first use and after a job has abandoned the worker. A stack size of 0 tells
    // the first case, where the stack must still be created.
    if (!g_worker.runnable()) {
        qxwalk_forget_fibre(&g_worker);
        bool ok = g_worker.stackSize() ? g_worker.restart(worker_entry, nullptr)
                                       : g_worker.create(kWorkerStack, worker_entry, nullptr);
        if (!ok) OSPanic(__FILE__, __LINE__, "no stack for the process worker\n");
    }
    return g_worker.resume();
}

// Resumes a sleeping coroutine just after its yield, or starts its code from the top.
void dispatch_coroutine(qxproc* p) {
    qxfibre* f = p->context;
    u32 inst = p->header.instance;
    // The state is tested as well as save_position: a coroutine that slept once and later left
    // through qxproc_leave_walk still has a saved mark, but its fibre is no longer suspended and
    // there is nothing to resume.
    bool fresh = p->save_position == p->stack_top ||
                 f->fibre.state() != os::Fibre::State::Suspended || g_pending_jump;
    if (fresh) {
        f->has_result = g_pending_jump;
        f->result = g_jump_ticks;
        g_pending_jump = false;
        qxwalk_forget_fibre(&f->fibre);
        f->fibre.restart(coroutine_entry, f);
    }
    // Each turn handles one jump_sleep. With 0 ticks run_code calls the new routine at once; with
    // 10 it only sets the timer to 10 and the routine first runs when that has passed.
    while (after_leave(f->fibre.resume(), p, inst)) {
        f->has_result = true;
        f->result = g_jump_ticks;
        qxwalk_forget_fibre(&f->fibre);
        f->fibre.restart(coroutine_entry, f);
    }
}

// The code runs in the current fibre of p's own (coroutines only).
bool in_own_fibre(const qxproc* p) {
    return p && p->context && os::Fibre::current() == &p->context->fibre;
}

// Drops the current fibre for good: the code after the call never runs, and control comes back in
// the dispatcher's resume. Outside a walk there is no dispatcher to return to, hence the panic.
[[noreturn]] void leave_process(Leave how) {
    if (!g_in_walk || !os::Fibre::current())
        OSPanic(__FILE__, __LINE__, "process control called outside a process\n");
    qxwalk_forget_fibre(os::Fibre::current());
    os::Fibre::abandon(leave_value(how));
}

void jump_sleep_any(qxproc_code routine, f32 ticks) {
    qxproc* p = aproc;
    if (!p) OSPanic(__FILE__, __LINE__, "jump_sleep outside a process\n");
    // Set before leaving, because the dispatcher continues with p->code and knows nothing of
    // routine.
    p->code = routine;
    g_jump_ticks = ticks;
    trace(p, QXTRACE_JUMPED, ticks, routine);
    leave_process(kJumped);
}

// Suspends the process in the middle of its code. Unlike in run_code, a negative timer does not
// end the process here; it is simply due on the next tick.
void sleep_coroutine() {
    qxproc* p = aproc;
    if (!in_own_fibre(p)) return;
    p->timer = sleep_ticks;
    // Any value other than stack_top would do, since dispatch_coroutine only compares the two.
    p->save_position = p->stack_top - 1; // a context is saved
    trace(p, QXTRACE_SLEPT, p->timer);
    // Comes after the timer is set and before the yield, so the hook can still change how long the
    // process sleeps.
    if (p->postsleep) p->postsleep(p);
    os::Fibre::yield(leave_value(kSlept));
}

// ---- records ----
qxproc* get_qxproc(const qxproc_vtbl* table, const u8* flags, _jqMemHeap* stack_heap,
                   u32 stack_size, u8 kind) {
    void* block =
        _jqMemMalloc(qxproc_heap, sizeof(qxproc), jqMEM_ALIGN_NONE, "qxproc", __FILE__, __LINE__);
    if (!block) return nullptr;
    qxproc* p = new (block) qxproc{};
    p->header.instance = new_instance_number();
    p->header.vtbl = &table->base;
    p->flags = flags ? *flags : 0;
    // A no-stack process keeps stack_top, save_position and context at 0.
    if (!stack_heap) return p;
    // Code does not execute on this block, as the fibre has its own stack. The block supplies the
    // stack_top and save_position marks, and a full stack_heap still makes creation fail.
    void* stack =
        _jqMemMalloc(stack_heap, stack_size, jqMEM_ALIGN_NONE, "qxproc stack", __FILE__, __LINE__);
    qxfibre* f = stack ? take_fibre(kind) : nullptr;
    if (!f) {
        if (stack) _jqMemFree(stack, __FILE__, __LINE__);
        // The record is not complete yet, so it is taken apart by hand and not through its destroy
        // function.
        p->header.instance = 0;
        _jqMemFree(p, __FILE__, __LINE__);
        return nullptr;
    }
    f->proc = p;
    p->context = f;
    // One past the end of the block. destroy_qxproc subtracts stack_size to find the start, so
    // creation and destruction must use the same size.
    p->stack_top = static_cast<u8*>(stack) + stack_size;
    p->save_position = p->stack_top;
    return p;
}

// The common end of all three kinds; stack_size must be the one given to get_qxproc. A protected
// process and the one marked as running are left untouched, and the caller is not told.
void destroy_qxproc(qxproc* p, u32 stack_size) {
    if (p == aproc_nodestroy || (p->flags & QXPROC_PROTECTED)) return;
    trace(p, p == aproc ? QXTRACE_DIED : QXTRACE_KILLED);
    // Cleared before anything is released, so that alive fails for this process from here on.
    p->header.instance = 0;
    if (p->stack_top) _jqMemFree(p->stack_top - stack_size, __FILE__, __LINE__);
    if (p == system_stack_proc) system_stack_proc = nullptr;
    // If the process is destroying itself from its own fibre, the fibre only becomes pending and
    // the code can still return through it.
    release_fibre(p->context);
    p->context = nullptr;
    destroy_qxptrs(p->data_list);
    p->data_list = nullptr;
    destroy_qxptrs(p->owned_list);
    p->owned_list = nullptr;
    _jqMemFree(p, __FILE__, __LINE__);
}

// Destroys a process that never ran, protected or not.
void discard_new_proc(qxproc* p) {
    p->flags &= u8(~QXPROC_PROTECTED);
    if (aproc_nodestroy == p) aproc_nodestroy = nullptr;
    qxhdr_destroy(&p->header);
}

// A non-null out asks for a data record. The flag set here makes create_qxproc fail when that
// record could not be allocated, so the caller gets both process and data or neither.
qxproc* create_generic(qxproc* (*get)(const u8*), u32 pid, s32 priority, qxproc_code code, u32 size,
                       qxhdr** out) {
    u8 flags = out ? QXPROC_DIES_WITHOUT_DATA : 0;
    qxproc* p = get(&flags);
    qxhdr* data = nullptr;
    if (out) {
        data = get_qxpdata_generic(size);
        *out = data;
    }
    qxproc* made = create_qxproc(priority, p, pid, code, data);
    // The data went down with the failed process, so the caller must not keep the pointer.
    if (!made && out) *out = nullptr;
    return made;
}

// Passes the pid to kill_pid, which is called back by the list walk.
u32 g_kill_pid = 0;
s32 kill_pid(qxhdr* obj, u32) {
    // The list may hold other kinds of record, so the cast is valid only after this test.
    if (obj->vtbl->proc_test(obj)) {
        qxproc* p = reinterpret_cast<qxproc*>(obj);
        if (p != aproc_nodestroy && p->pid == g_kill_pid && obj->instance != 0) qxhdr_destroy(obj);
    }
    return 0;
}

s32 kill_any(qxhdr* obj, u32) {
    // Protection does not hold against destroy_all_qxprocs.
    reinterpret_cast<qxproc*>(obj)->flags &= u8(~QXPROC_PROTECTED);
    qxhdr_destroy(obj);
    return 0;
}

// Gives one process its turn. The order matters: pause, timer, data, prewake, then the code.
void run_one(qxproc* p) {
    aproc_nodestroy = nullptr;
    aproc = p;
    // Tested before the timer is touched, so a paused process resumes with the ticks it had left.
    if (pause_procs && !(p->flags & QXPROC_RUNS_PAUSED)) return;
    // At speed 1 a timer of 3 goes to 2, 1 and 0, and the process runs on the third tick. Sleeping
    // 0 or 1 tick both mean the next tick.
    p->timer -= (p->flags & QXPROC_GAME_SPEED) ? game_speed : 1.0f;
    if (p->timer > 0.0f) return;
    qxptr* d = first_qxptr(&p->data_list);
    if (!d) {
        // The loss of the data is noticed only when the process is next due. It can be destroyed
        // here because aproc_nodestroy is still 0.
        if (p->flags & QXPROC_DIES_WITHOUT_DATA) {
            qxhdr_destroy(&p->header);
            return;
        }
        apdata = nullptr;
    } else {
        apdata = d->object;
    }
    // From here until the step ends, a kill by pid passes over this process.
    aproc_nodestroy = p;
    u32 inst = p->header.instance;
    g_pending_jump = false;
    // Runs on the worker before each run, also before a coroutine is resumed from sleep. If it
    // jumps, g_pending_jump tells the dispatch function to continue from the jump and not to
    // resume the old context.
    if (p->prewake) {
        g_job = {p, kJobPrewake, 0.0f};
        g_pending_jump = after_leave(resume_worker(), p, inst);
        // The hook may have ended the walk or its own process, and then the code must not run.
        if (g_leave_code || !alive(p, inst)) return;
    }
    trace(p, QXTRACE_RAN);
    qxproc_table(p)->dispatch(p);
}

} // namespace

// ---- tables ----
const qxproc_vtbl vtbl_qxproc_nostack = {
    {is_qxproc, not_qxpdata, not_qxsobj, not_qxmaterial, vdestroy_qxproc_nostack},
    dispatch_nostack,
    sleep_nostack,
    system_stack_nostack,
    local_stack_nostack,
    jump_sleep_nostack};
// Records store only the address of the base part, so it has to stay first in each table for the
// process functions to be reached from it.
const qxproc_vtbl vtbl_qxproc_tinystack = {
    {is_qxproc, not_qxpdata, not_qxsobj, not_qxmaterial, vdestroy_qxproc_tinystack},
    dispatch_tinystack,
    sleep_tinystack,
    system_stack_tinystack,
    local_stack_tinystack,
    jump_sleep_tinystack};
const qxproc_vtbl vtbl_qxproc_bigstack = {
    {is_qxproc, not_qxpdata, not_qxsobj, not_qxmaterial, vdestroy_qxproc_bigstack},
    dispatch_bigstack,
    sleep_bigstack,
    system_stack_bigstack,
    local_stack_bigstack,
    jump_sleep_bigstack};
const qxvtbl vtbl_qxpdata_generic = {not_qxproc, is_qxpdata, not_qxsobj, not_qxmaterial,
                                     vdestroy_qxpdata_generic};

// ---- creation ----
qxproc* get_qxproc_nostack(const u8* flags) {
    // With no stack heap no fibre is taken, so the kind passed here has no effect.
    return get_qxproc(&vtbl_qxproc_nostack, flags, nullptr, 0, kTiny);
}
qxproc* get_qxproc_tinystack(const u8* flags) {
    return get_qxproc(&vtbl_qxproc_tinystack, flags, tinystack_heap, TINYSTACK_BLOCK_SIZE, kTiny);
}
qxproc* get_qxproc_bigstack(const u8* flags) {
    return get_qxproc(&vtbl_qxproc_bigstack, flags, bigstack_heap, BIGSTACK_BLOCK_SIZE, kBig);
}

// Takes over both p and data. When it returns 0 they have been given up, and the caller must use
// neither.
qxproc* create_qxproc(s32 priority, qxproc* p, u32 pid, qxproc_code code, qxhdr* data) {
    if (!p) {
        if (data && data->instance != 0) qxhdr_destroy(data);
        return nullptr;
    }
    // Needing data includes dying without it, so run_one has one flag to test.
    if (p->flags & QXPROC_NEEDS_DATA) p->flags |= QXPROC_DIES_WITHOUT_DATA;
    p->priority = priority;
    p->code = code;
    p->pid = pid;
    if (data) {
        if (!qx_insert(data, &p->data_list)) {
            qxhdr_destroy(data);
            discard_new_proc(p);
            return nullptr;
        }
    } else if (p->flags & QXPROC_DIES_WITHOUT_DATA) {
        discard_new_proc(p);
        return nullptr;
    }
    qxptr* node = get_qxptr_owns_qxhdr(&p->header);
    if (!node) {
        discard_new_proc(p);
        return nullptr;
    }
    qxptr* last = nullptr;
    for (qxptr* n = first_qxptr(&active_proc_list); n; n = next_qxptr(n)) {
        // The new process goes before the first one of equal or higher number: 20 added to 10, 20,
        // 30 gives 10, new 20, old 20, 30. Among equals the newest therefore runs first.
        if (reinterpret_cast<qxproc*>(n->object)->priority >= priority) {
            insert_qxptr_before(node, n);
            return p;
        }
        last = n;
    }
    // No process has an equal or higher number, so the new one goes to the end; last is 0 only
    // when the list is empty.
    if (last)
        append_qxptr_after(node, last);
    else
        insert_qxptr(node, &active_proc_list);
    return p;
}

qxproc* create_qxproc_generic_nostack(u32 pid, s32 priority, qxproc_code code, u32 size,
                                      qxhdr** out) {
    return create_generic(get_qxproc_nostack, pid, priority, code, size, out);
}
qxproc* create_qxproc_generic_tinystack(u32 pid, s32 priority, qxproc_code code, u32 size,
                                        qxhdr** out) {
    return create_generic(get_qxproc_tinystack, pid, priority, code, size, out);
}
qxproc* create_qxproc_generic_bigstack(u32 pid, s32 priority, qxproc_code code, u32 size,
                                       qxhdr** out) {
    return create_generic(get_qxproc_bigstack, pid, priority, code, size, out);
}

qxproc* create_qxproc_fx(u32 pid, qxproc_code code, qxhdr** out) {
    return create_qxproc_generic_nostack(pid, 28, code, sizeof(qxpdata_fx), out);
}

qxproc* proc_create(qxproc_code code, u32 pid) {
    qxhdr* data = nullptr;
    qxproc* p = create_qxproc_generic_bigstack(pid, 27, code, sizeof(qxpdata_zol), &data);
    // The caller reads the new data record from this global, so it must do so before the next
    // proc_create replaces it.
    zol_generic_pdata = p ? data : nullptr;
    return p;
}

qxhdr* get_qxpdata_generic(u32 size) {
    // A smaller size could not hold the header that every record starts with.
    if (size < sizeof(qxhdr)) size = sizeof(qxhdr);
    qxhdr* h = get_qxhdr(&vtbl_qxpdata_generic, size);
    if (h) zero_pdata_payload(size, h);
    return h;
}

void vdestroy_qxpdata_generic(qxhdr* record) {
    record->instance = 0;
    free_mem(record);
}

// Clears what follows the header and leaves the vtable and instance number alone; a record of
// header size has nothing to clear.
void zero_pdata_payload(u32 size, qxhdr* record) {
    if (size > sizeof(qxhdr))
        std::memset(reinterpret_cast<u8*>(record) + sizeof(qxhdr), 0, size - sizeof(qxhdr));
}

// ---- control ----
void qxproc_sleep(f32 ticks) {
    sleep_ticks = ticks;
    if (aproc) qxproc_table(aproc)->sleep();
}

void jump_sleep(qxproc_code routine, f32 ticks) {
    if (!aproc) OSPanic(__FILE__, __LINE__, "jump_sleep outside a process\n");
    qxproc_table(aproc)->jump_sleep(routine, ticks);
}

// Does not return. The postsleep hook runs first, while the process is still whole; after_leave
// then destroys it.
void qxproc_die() {
    qxproc* p = aproc;
    if (!p) OSPanic(__FILE__, __LINE__, "qxproc_die outside a process\n");
    if (p->postsleep) p->postsleep(p);
    leave_process(kDied);
}

// Makes p start routine from the top on its next turn and forgets any saved context. The call
// returns normally, so a process that does this to itself goes on until its current code returns.
void xfer_proc(qxproc* p, qxproc_code routine) {
    if (!p) return;
    p->code = routine;
    p->save_position = p->stack_top;
    p->timer = 0.0f;
}

f32 p_idle() {
    // Being called again gives the same answer, so the process waits until someone destroys or
    // redirects it.
    return 1000.0f;
}

void dispatch_nostack(qxproc* p) {
    u32 inst = p->header.instance;
    // A jump made by prewake is handled like one made by the code: the job starts with the jump's
    // ticks as the result.
    g_job = {p, g_pending_jump ? kJobContinue : kJobRun, g_jump_ticks};
    g_pending_jump = false;
    while (after_leave(resume_worker(), p, inst))
        g_job = {p, kJobContinue, g_jump_ticks};
}
void dispatch_tinystack(qxproc* p) {
    dispatch_coroutine(p);
}
void dispatch_bigstack(qxproc* p) {
    dispatch_coroutine(p);
}

void sleep_nostack() {}
void sleep_tinystack() {
    sleep_coroutine();
}
void sleep_bigstack() {
    sleep_coroutine();
}

// The running coroutine's fibre outlives its destruction until execution has left it, so moving
// to the main stack is only recorded.
void system_stack_nostack() {}
void system_stack_tinystack() {}
void system_stack_bigstack() {
    system_stack_proc = aproc;
}
void local_stack_nostack() {}
void local_stack_tinystack() {}
void local_stack_bigstack() {
    system_stack_proc = nullptr;
}

void jump_sleep_nostack(qxproc_code routine, f32 ticks) {
    jump_sleep_any(routine, ticks);
}
void jump_sleep_tinystack(qxproc_code routine, f32 ticks) {
    jump_sleep_any(routine, ticks);
}
void jump_sleep_bigstack(qxproc_code routine, f32 ticks) {
    jump_sleep_any(routine, ticks);
}

void vdestroy_qxproc_nostack(qxhdr* p) {
    destroy_qxproc_nostack(reinterpret_cast<qxproc*>(p));
}
void vdestroy_qxproc_tinystack(qxhdr* p) {
    destroy_qxproc_tinystack(reinterpret_cast<qxproc*>(p));
}
void vdestroy_qxproc_bigstack(qxhdr* p) {
    destroy_qxproc_bigstack(reinterpret_cast<qxproc*>(p));
}
void destroy_qxproc_nostack(qxproc* p) {
    destroy_qxproc(p, 0);
}
void destroy_qxproc_tinystack(qxproc* p) {
    destroy_qxproc(p, TINYSTACK_BLOCK_SIZE);
}
void destroy_qxproc_bigstack(qxproc* p) {
    destroy_qxproc(p, BIGSTACK_BLOCK_SIZE);
}

// ---- finding and killing ----
qxproc* find_qxproc_pid(u32 pid) {
    for (qxptr* n = first_qxptr(&active_proc_list); n; n = next_qxptr(n)) {
        qxproc* p = reinterpret_cast<qxproc*>(n->object);
        if (p->pid == pid) return p;
    }
    return nullptr;
}

void destroy_qxprocs_pid(u32 pid) {
    destroy_qxprocs_pid_from_list(pid, &active_proc_list);
}

// kill_pid passes over the running process, and destroy_qxproc passes over protected ones.
void destroy_qxprocs_pid_from_list(u32 pid, qxlist* list) {
    // Destroying a process may lead to another kill by pid, so the outer pid is put back
    // afterwards.
    u32 outer = g_kill_pid;
    g_kill_pid = pid;
    apply_to_qxlist(kill_pid, list);
    g_kill_pid = outer;
}

void destroy_all_qxprocs() {
    // Lets the running process be destroyed too; its fibre stays pending until execution leaves
    // it.
    aproc_nodestroy = nullptr;
    apply_to_qxlist(kill_any, &active_proc_list);
}

// Looks only at the first record and returns 0 if that is not process data.
qxhdr* pdata_of_proc(qxproc* p) {
    qxhdr* d = first_qxhdr(&p->data_list);
    return d && d->vtbl->pdata_test(d) ? d : nullptr;
}

// ---- the walk ----
s32 qxproc_dispatch() {
    ++g_trace_tick;
    g_leave_code = 0;
    g_in_walk = true;
    // The step may do any list work, also release this process's node through a nested walk.
    qxwalk walk;
    for (qxptr* n = first_qxptr(&active_proc_list); n; n = walk.next()) {
        walk.visit(n);
        // n may be gone after this call, so the loop asks walk for the next node and does not
        // follow n.
        run_one(reinterpret_cast<qxproc*>(n->object));
        if (g_leave_code) break;
    }
    g_in_walk = false;
    aproc = nullptr;
    apdata = nullptr;
    aproc_nodestroy = nullptr;
    return g_leave_code;
}

void init_qxproc() {
    init_qxpdata_plyrs();
    // The list is only forgotten: no process is destroyed and no memory is freed here.
    active_proc_list = nullptr;
    system_stack_proc = nullptr;
    g_pending_jump = false;
    // Every process of the old screen is gone; their fibres return to the pools.
    for (qxfibre* f = g_all_fibres; f; f = f->all_next)
        if (f->proc) release_fibre(f);
}

// Ends the walk from inside a process and then does not return. Elsewhere it returns 0 and does
// nothing. The process itself survives, and a coroutine starts its code from the top when it next
// runs.
s32 qxproc_leave_walk(s32 code) {
    if (!g_in_walk || !os::Fibre::current()) return 0;
    // 0 means that the walk goes on, so a code of 0 is turned into 1.
    g_leave_code = code ? code : 1;
    if (aproc) trace(aproc, QXTRACE_LEFT, f32(g_leave_code));
    qxwalk_forget_fibre(os::Fibre::current());
    os::Fibre::abandon(leave_value(kLeaveWalk));
}

// True exactly where qxproc_leave_walk would leave.
bool qxproc_in_walk() {
    return g_in_walk && os::Fibre::current();
}

// ---- trace ----
void qxproc_trace_enable(bool on) {
    g_trace_on = on;
}
bool qxproc_trace_enabled() {
    return g_trace_on;
}
u32 qxproc_trace_tick() {
    return g_trace_tick;
}
void qxproc_trace_clear() {
    g_trace_start = g_trace_count = 0;
}
u32 qxproc_trace_count() {
    return g_trace_count;
}
// Index 0 is the oldest entry. The pointer refers to the ring itself, so later tracing may
// overwrite what it shows.
const qxtrace_entry* qxproc_trace_entry(u32 i) {
    return i < g_trace_count ? &g_trace[(g_trace_start + i) % kTraceSize] : nullptr;
}

// Keeps the pointer and not a copy, so the string must outlive the table. A known routine is
// renamed; a new one is ignored once 256 are stored.
void qxproc_trace_name(qxproc_code routine, const char* name) {
    for (u32 i = 0; i < g_name_count; ++i)
        if (g_names[i].routine == routine) {
            g_names[i].name = name;
            return;
        }
    if (g_name_count < kNames) g_names[g_name_count++] = {routine, name};
}

const char* qxproc_trace_routine_name(qxproc_code routine) {
    for (u32 i = 0; i < g_name_count; ++i)
        if (g_names[i].routine == routine) return g_names[i].name;
    return nullptr;
}

void qxproc_trace_print() {
    // Indexed by the event, so the order must match qxtrace_event.
    static const char* const kEvents[] = {"ran", "slept", "died", "jumped", "was killed", "left"};
    for (u32 i = 0; i < g_trace_count; ++i) {
        const qxtrace_entry& e = *qxproc_trace_entry(i);
        const char* name = qxproc_trace_routine_name(e.routine);
        char address[32];
        if (!name) {
            std::snprintf(address, sizeof address, "%p", reinterpret_cast<void*>(e.routine));
            name = address;
        }
        // Only these events carry a number: ticks for slept and jumped, the leave code for left.
        if (e.event == QXTRACE_SLEPT || e.event == QXTRACE_JUMPED || e.event == QXTRACE_LEFT)
            OSReport("procs %6u pid %04X %-24s %s %g\n", e.tick, e.pid, name, kEvents[e.event],
                     double(e.ticks));
        else
            OSReport("procs %6u pid %04X %-24s %s\n", e.tick, e.pid, name, kEvents[e.event]);
    }
    // Emptied so that the next print shows only newer entries.
    qxproc_trace_clear();
}
