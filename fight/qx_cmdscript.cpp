/*
 * Loads compiled fighter scripts and runs their functions on the active interpreter. An image is
 * placed in a pool, checked by cmdscript_verify while still big-endian, and then turned into host
 * words in place, so a filled record points straight into the pool. cmdscript_execute walks the
 * code, calling one bound function per call word, and cmdscript_execute_and_jump then sends the
 * process to the exit the script chose. The function table has to be bound through
 * init_cmdscript_system, and a pool allocated, before scripts can load and run.
 */
#include "fight/qx_cmdscript.h"

#include "assets/qx_fileinfo.h"
#include "fight/move_primitives.h"
#include "fight/script_functions.h"
#include "kernel/jqMem.h"
#include "kernel/jqMemHeap.h"
#include "kernel/main.h"
#include "kernel/switch.h"
#include "platform/os/ByteCursor.h"
#include "rig/plyr.h"

#include <cstdio>
#include <cstring>

cmdscript* active_cmdscript = nullptr;
cmdscript global_script_interpreter = {};
script_callable script_callable_function_table[NUM_SCRIPT_CALLABLE] = {};
cmo reactions_cmo = {"reactions.cmo", 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                     &reactions_pool};

// The position is the number passed to exit_routine, so entries must not be reordered: 0 is
// p_blend_to_stance_in_10, 6 is j_exit and 16 is j_call_script_function.
const qxproc_code exit_table[NUM_EXITS] = {
    p_blend_to_stance_in_10, p_reverse_to_stance_in_10, p_blend_to_fstance_in_10,
    p_chamber_to_stance,     p_chamber_to_stance_2,     p_comboexit_to_stance,
    j_exit,                  j_getup_back_3,            j_getup_back_6,
    j_getup_back_9,          j_getup_back_12,           j_getup_front_12,
    j_getup_front_4,         j_getup_sit_12,            j_getup_sit_6,
    j_blend_to_stance_in_x,  j_call_script_function,
};

qxproc_code exit_routine(s32 n) {
    if (n >= 0 && n < s32(NUM_EXITS)) return exit_table[n];
    vdebug_print_message("Script exit %d is not an exit routine; continuing at j_exit\n", n);
    return j_exit;
}

void init_cmdscript_system() {
    bind_scriptable_functions();
}

// Loads advance base while end and size stay fixed. A failed allocation leaves the pool all zero,
// and the null end is what later tells loads and destroy_cmo_pool that there is no pool.
u8* alloc_cmo_pool(cmo_pool* pool, u32 size) {
    u8* block = static_cast<u8*>(_jqMemMalloc(wave_heap, size, 3, "cmo pool"));
    if (!block) {
        *pool = {};
        return nullptr;
    }
    *pool = {block, block + size, size};
    return block;
}

void destroy_cmo_pool(cmo_pool* pool) {
    // base has moved with each load, so the start of the block is worked out from end and size.
    // Records filled from this pool still point into the freed block and must be loaded again
    // before use.
    if (pool->end) _jqMemFree(pool->end - pool->size);
    *pool = {};
}

// Leaves the registers and jump_target untouched; cmdscript_execute zeroes the registers itself.
void init_cmdscript(cmdscript* s) {
    s->script = nullptr;
    s->data = nullptr;
    s->reserved = 0;
    s->ip = nullptr;
    s->status = 0;
    s->register_ptr = nullptr;
}

namespace {

// Always returns false so that a check can return it directly. Formats with a single %u simply
// ignore b.
bool refuse(char* why, u32 why_size, const char* format, u32 a, u32 b = 0) {
    if (why && why_size) std::snprintf(why, why_size, format, a, b);
    return false;
}

// Empties the record; the name and the pool are the owner's and stay.
void clear_cmo(cmo* c) {
    cmo_pool* pool = c->pool;
    char name[CMO_NAME_SIZE];
    std::memcpy(name, c->name, sizeof name);
    *c = {};
    std::memcpy(c->name, name, sizeof name);
    c->pool = pool;
}

void copy_name(cmo* c, const char* name) {
    // The loaders may be handed the record's own name, and snprintf must not copy a buffer onto
    // itself.
    if (name == c->name) return;
    std::snprintf(c->name, sizeof c->name, "%s", name ? name : "");
}

// Rewrites n big-endian words at p as host words.
void to_host_words(u8* p, u32 n) {
    // Each word is read before its own four bytes are overwritten, so working in place loses
    // nothing. Running it twice on the same words would swap them back on a little-endian host.
    os::ByteReader r(p, std::size_t(n) * 4);
    for (u32 i = 0; i < n; ++i) {
        const u32 w = r.be32();
        std::memcpy(p + 4 * std::size_t(i), &w, 4);
    }
}

} // namespace

// Checks an image without changing it; it must still be big-endian. The layout is four header
// words, two words per function, block A, block B, then the code. On refusal the reason goes to
// why, if one is given.
bool cmdscript_verify(const u8* image, u32 length, char* why, u32 why_size) {
    os::ByteReader r(image, length);
    const u32 n = r.be32(), code_size = r.be32(), size_a = r.be32(), size_b = r.be32();
    if (!r.ok()) return refuse(why, why_size, "the file is shorter than its header (%u bytes)", length);
    // Summed in 64 bits, because huge sizes in a damaged header could wrap a 32-bit total round to
    // a small one that passes.
    const u64 total = u64(CMO_HEADER_BYTES) + 8 * u64(n) + size_a + size_b + code_size;
    if (total > length)
        return refuse(why, why_size, "its blocks need %u bytes but the file has %u",
                      u32(total > 0xFFFFFFFFu ? 0xFFFFFFFFu : total), length);
    if (code_size % 4) return refuse(why, why_size, "its code size %u is not whole words", code_size);
    const u32 words = code_size / 4;
    const u32 code_at = u32(CMO_HEADER_BYTES + 8 * u64(n) + size_a + size_b);
    const u8* block_b = image + code_at - size_b;
    // The text must start inside block B and also end there, or reading the string would run on
    // into the code.
    auto text_ok = [&](u32 offset) {
        return offset < size_b && std::memchr(block_b + offset, 0, size_b - offset) != nullptr;
    };
    for (u32 f = 0; f < n; ++f) {
        const u32 data = r.be32(), first = r.be32();
        if (data > size_a) return refuse(why, why_size, "function %u's data lies outside block A", f);
        // With no code at all, a start of word 0 is still accepted.
        if (first >= words && !(first == words && words == 0))
            return refuse(why, why_size, "function %u starts at word %u, outside the code", f, first);
    }
    os::ByteReader code(image + code_at, code_size);
    while (!code.atEnd()) {
        const u32 at = u32(code.pos() / 4);
        const u32 word = code.be32();
        const u32 kind = word >> 24;
        if (kind != CMO_CLASS_CALL) continue; // ends, and words no run reaches
        // Below the class byte come 8 bits of argument count and 16 bits of slot: low bits
        // 0x020005 call slot 5 with the two words that follow.
        const u32 k = (word >> 16) & 0xFF, slot = word & 0xFFFF;
        const script_slot_info* info = script_slot(slot);
        if (!info) return refuse(why, why_size, "word %u calls slot %u, which does not exist", at, slot);
        if (std::strlen(info->types) != k)
            return refuse(why, why_size, "word %u gives %u arguments to a slot of another count", at, k);
        if (code.remaining() < 4 * std::size_t(k))
            return refuse(why, why_size, "word %u's arguments run past the code (%u)", at, k);
        for (u32 a = 0; a < k; ++a) {
            const u32 arg = code.be32();
            const char t = info->types[a];
            // Type t is a branch target counted in code words, and s is an offset into block B;
            // other types are not checked.
            if (t == 't' && arg >= words)
                return refuse(why, why_size, "word %u branches to word %u, outside the code", at, arg);
            if (t == 's' && !text_ok(arg))
                return refuse(why, why_size, "word %u names text %u, outside block B", at, arg);
        }
    }
    return true;
}

namespace {

// Rounds up to whole read units; an exact multiple and 0 stay as they are. The sum is made in 64
// bits so that a length near the 32-bit limit cannot wrap.
u32 read_length(u32 length) {
    return u32((u64(length) + CMO_READ_UNIT - 1) / CMO_READ_UNIT * CMO_READ_UNIT);
}

// The pool's next free byte rounded up to 64 (stored back), or 0 when rounded bytes do not fit.
u8* reserve(cmo_pool* pool, u32 rounded) {
    const std::uintptr_t at = (reinterpret_cast<std::uintptr_t>(pool->base) + CMO_PLACEMENT - 1) &
                              ~std::uintptr_t(CMO_PLACEMENT - 1);
    pool->base = reinterpret_cast<u8*>(at);
    // Compared as signed, since rounding up may carry base past end and make the difference
    // negative. With the placement of 64, a base ending in 0x01 moves to one ending in 0x40.
    return pool->end - pool->base < std::ptrdiff_t(rounded) ? nullptr : pool->base;
}

// Verifies the image in the pool and fills the record from it; the pool advances only then.
void fill(cmo* c, u8* image, u32 length, u32 rounded) {
    char why[160];
    // A refused image leaves the record empty and base where it was, so the next load reuses the
    // same bytes.
    if (!cmdscript_verify(image, length, why, sizeof why)) {
        std::fprintf(stderr, "cmdscript_loadfile: \"%s\" is refused: %s\n", c->name, why);
        return;
    }
    os::ByteReader r(image, length);
    c->function_count = r.be32();
    c->code_size = r.be32();
    c->size_a = r.be32();
    c->size_b = r.be32();
    u8* table = image + CMO_HEADER_BYTES;
    // Converted only after the check, which reads these same words as big-endian.
    to_host_words(table, 2 * c->function_count);
    c->function_table = reinterpret_cast<const u32*>(table);
    u8* block_a = table + 8 * std::size_t(c->function_count);
    c->block_a = block_a;
    c->block_b = reinterpret_cast<const char*>(block_a + c->size_a);
    u8* code = block_a + c->size_a + c->size_b;
    to_host_words(code, c->code_size / 4);
    c->code = reinterpret_cast<const u32*>(code);
    c->code_end = c->code + c->code_size / 4;
    c->pool->base += rounded;
}

} // namespace

// On any failure after the name is copied the record stays empty but keeps its name and pool. A
// null file leaves the record wholly untouched.
void cmdscript_loadfile(cmo* c, const qx_file_info* file) {
    if (!file) return;
    copy_name(c, file->name);
    // Emptied first: a failed load must not leave pointers into a pool freed since.
    clear_cmo(c);
    if (!c->pool || !c->pool->end) return;
    const ssf_dir_entry* handle = qx_file_open(file, "rb", QX_KIND_SCRIPT);
    if (!handle) return;
    const u32 length = qx_file_length(handle);
    const u32 rounded = read_length(length);
    u8* image = reserve(c->pool, rounded);
    if (!image) {
        qx_file_close(handle);
        return;
    }
    // An empty file has no block to read, so it skips the read and is then refused by fill as
    // shorter than its header.
    const bool read = !rounded || qx_file_read(image, rounded, 1, handle) == 1;
    qx_file_close(handle);
    if (!read) {
        std::fprintf(stderr, "cmdscript_loadfile: \"%s\" could not be read\n", c->name);
        return;
    }
    fill(c, image, length, rounded);
}

void cmdscript_load_image(cmo* c, const char* name, const u8* bytes, u32 length) {
    copy_name(c, name);
    clear_cmo(c);
    if (!c->pool || !c->pool->end) return;
    const u32 rounded = read_length(length);
    u8* image = reserve(c->pool, rounded);
    if (!image) return;
    if (length) std::memcpy(image, bytes, length);
    // Clears the padding up to the read unit, so nothing from an earlier load is left behind the
    // image.
    std::memset(image + length, 0, rounded - length);
    fill(c, image, length, rounded);
}

void cmdscript_loadfile_language(cmo* c, const qx_file_info* file) {
    const qx_file_info* variant = offset_qx_file_info(file, s32(get_language()));
    // Falls back to the given file when there is no variant for the language.
    cmdscript_loadfile(c, variant ? variant : file);
}

// The result points into the loaded block, so it lasts only as long as the pool. A missing script
// or an offset outside block B gives an empty string.
const char* cmdscript_text(const cmdscript* s, u32 offset) {
    const cmo* c = s ? s->script : nullptr;
    if (!c || offset >= c->size_b) return "";
    return c->block_b + offset;
}

// A target outside the code ends the run: with 40 bytes of code there are 10 words, so target 10
// sets ip to code_end and the loop in cmdscript_execute stops.
void cmdscript_branch(cmdscript* s, u32 target) {
    const cmo* c = s->script;
    s->ip = target < c->code_size / 4 ? c->code + target : c->code_end;
}

// Runs one function to its end on the active interpreter. The status is CMDSCRIPT_FINISHED however
// the run stops, but with no record or no interpreter nothing is touched.
void cmdscript_execute(const cmo* c, u32 index) {
    cmdscript* s = active_cmdscript;
    if (!c || !s) return;
    s->script = c;
    s->status = CMDSCRIPT_RUNNING;
    s->register_ptr = s->registers;
    for (std::uintptr_t& reg : s->registers) reg = 0;
    if (index >= c->function_count) {
        s->status = CMDSCRIPT_FINISHED;
        return;
    }
    // Each entry is two words: the offset of the function's data in block A, then its first code
    // word.
    const u32* entry = c->function_table + 2 * std::size_t(index);
    s->data = c->block_a + entry[0];
    s->ip = c->code + entry[1];
    while (s->ip < c->code_end) {
        // A called function stops the run by returning this status, which is seen here before the
        // next word is fetched.
        if (s->status == CMDSCRIPT_STOP) break;
        const u32 word = cmdscript_word(s->ip, 0);
        const u32 kind = word >> 24;
        if (kind == CMO_CLASS_END) break;
        if (kind != CMO_CLASS_CALL) {
            // The run ends as a finished one: a stale "running" would read as success.
            vdebug_print_message("Script word 0x%08x at %u is not an instruction\n", word,
                                 u32(s->ip - c->code));
            s->status = CMDSCRIPT_FINISHED;
            return;
        }
        const u32 k = (word >> 16) & 0xFF, slot = word & 0xFFFF;
        const u32* args = s->ip + 1;
        // Past the arguments first, so that a branch overwrites it.
        s->ip = std::size_t(c->code_end - args) < k ? c->code_end : args + k;
        script_callable f = slot < NUM_SCRIPT_CALLABLE ? script_callable_function_table[slot] : nullptr;
        if (!f) {
            vdebug_print_message("Unknown script function called: %d\n", s32(slot));
            break;
        }
        // The function may move ip through cmdscript_branch, and its result becomes the status.
        s->status = f(s, args, k);
    }
    s->status = CMDSCRIPT_FINISHED;
}

void cmdscript_execute_and_jump(const cmo* c, u32 index) {
    cmdscript_execute(c, index);
    const cmdscript* s = active_cmdscript;
    // With no interpreter or no chosen target the process goes to j_exit.
    jump_sleep(s && s->jump_target ? s->jump_target : j_exit, 0.0f);
    qxproc_die(); // jump_sleep leaves the run; never reached
}

// Finds the function that starts at a code word; the first match wins. No match gives
// function_count, one past the last index, while a null record gives 0.
u32 find_cmdscript_function_table_entry(const cmo* c, u32 word_index) {
    if (!c) return 0;
    for (u32 i = 0; i < c->function_count; ++i)
        if (c->function_table[2 * std::size_t(i) + 1] == word_index) return i;
    return c->function_count;
}

namespace {
// The last style call: a repeat in the same tick with no exit in between would loop for ever.
struct style_call {
    const cmdscript* script;
    s32 function;
    u32 tick;
    u32 exits;
} g_last_call = {nullptr, -1, 0, 0};
} // namespace

// Runs the pending script function of the fighter's style. If function 7 was called at tick 100
// and is asked for again at tick 100 with the exit count unchanged, it goes to j_exit instead.
f32 j_call_script_function() {
    pw_plyr(aproc);
    qxpdata_plyr* r = plyr_pdata;
    cmdscript* s = active_cmdscript;
    if (!r || !s || !r->style_anims) {
        jump_sleep(j_exit, 0.0f);
        return 0.0f;
    }
    const s32 f = s32(r->pending_script_function);
    const u32 tick = qxproc_trace_tick();
    if (g_last_call.script == s && g_last_call.function == f && g_last_call.tick == tick &&
        g_last_call.exits == cmdscript_exit_count()) {
        vdebug_print_message("Script function %d would run again in the same tick; j_exit\n", f);
        // Forgotten here, so that a later request for the same function is not refused.
        g_last_call = {nullptr, -1, 0, 0};
        jump_sleep(j_exit, 0.0f);
        return 0.0f;
    }
    // Stored before the run, because cmdscript_execute_and_jump does not come back.
    g_last_call = {s, f, tick, cmdscript_exit_count()};
    cmdscript_execute_and_jump(&r->style_anims->script, u32(f));
}
