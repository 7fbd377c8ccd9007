#pragma once
// Command scripts: the loaded-file record, the memory pools that hold script files, the
// interpreter and its run loop.
//
// A ".cmo" file is big-endian: {n, code bytes C, block A bytes, block B bytes}, n function
// entries {data offset in A, first code word}, block A, block B (strings), then the code. The
// loader verifies the file once and turns the header, the function table and the code into host
// words in place, so the run loop and the script functions read plain u32 words; blocks A and B
// stay as they were on the disc.
#include "kernel/qx_proc.h"
#include "platform/os/OSTypes.h"

#include <cstdint>
#include <cstring>

struct qx_file_info;
struct cmdscript;

// A pool: {next free byte, end, size}; all zero when it holds no block.
struct cmo_pool {
    u8* base;
    u8* end;
    u32 size;
};

// The pools' sizes, by owner. Each fighter record's pool holds its three style scripts and its
// own script.
inline constexpr u32 CMO_POOL_FIGHTER = 0x6000;
inline constexpr u32 CMO_POOL_REACTIONS = 0x6000;
inline constexpr u32 CMO_POOL_ATTRACT_SUBTITLES = 0x6000;
inline constexpr u32 CMO_POOL_SOLO_FORM = 0x6000;
inline constexpr u32 CMO_POOL_BIOS = 0x8000;
inline constexpr u32 CMO_POOL_QUEST_TRIAL = 0x3000;
inline constexpr u32 CMO_POOL_QUEST_MAP = 0x4800;
inline constexpr u32 CMO_POOL_MOVE_LIST = 0x1800;
inline constexpr u32 CMO_POOL_CREDITS = 0x6000;
inline constexpr u32 CMO_POOL_CREDITS_FORM = 0x6000;
inline constexpr u32 CMO_POOL_ENDINGS = 0x6000;

inline constexpr u32 CMO_NAME_SIZE = 36;
inline constexpr u32 CMO_HEADER_BYTES = 16;
inline constexpr u32 CMO_READ_UNIT = 2048;
inline constexpr u32 CMO_PLACEMENT = 64;
inline constexpr u32 CMO_CLASS_CALL = 1;
inline constexpr u32 CMO_CLASS_END = 2;

// A loaded script file. The sizes are kept in the order A, B, code; the pointers lie in the
// pool's copy of the file, each the previous one plus the size of the block it starts.
struct cmo {
    char name[CMO_NAME_SIZE];
    u32 function_count;
    u32 size_a;
    u32 size_b;
    u32 code_size;
    const u32* function_table; // host words: {data offset, first word} per function
    const u8* block_a;
    const char* block_b;
    const u32* code; // host words, read with cmdscript_word
    const u32* code_end;
    cmo_pool* pool; // set by the owner before loading; a record without one loads nothing
};

// Run status.
inline constexpr s32 CMDSCRIPT_FINISHED = 0;
inline constexpr s32 CMDSCRIPT_RUNNING = 1;
inline constexpr s32 CMDSCRIPT_STOP = 2;

// The interpreter. Registers 1 to 3 and the jump target hold pointers (animations, a text
// window handle, a routine), so they are pointer-sized.
struct cmdscript {
    const cmo* script;
    const u8* data; // the running function's part of block A
    u32 reserved;
    const u32* ip;
    s32 status;
    std::uintptr_t registers[4]; // 0 the condition, 1 and 2 animations, 3 a text window
    std::uintptr_t* register_ptr;
    qxproc_code jump_target; // set only by exit functions; 0 before the first
};

// Word i from p in the code. Blocks A and B have any length, so the code (and every argument
// word) may start at any byte: it is read by copy, never through the pointer.
inline u32 cmdscript_word(const u32* p, std::size_t i) {
    u32 v;
    std::memcpy(&v, reinterpret_cast<const u8*>(p) + 4 * i, sizeof v);
    return v;
}

// A script-callable function: (interpreter, first argument word, argument count) -> 1 go on, 2
// stop.
using script_callable = s32 (*)(cmdscript* script, const u32* args, u32 count);
inline constexpr u32 NUM_SCRIPT_CALLABLE = 228;
extern script_callable script_callable_function_table[NUM_SCRIPT_CALLABLE];

// The interpreter of the process that runs now, or 0.
extern cmdscript* active_cmdscript;
extern cmdscript global_script_interpreter;

// The 17 routines the exit functions name.
inline constexpr u32 NUM_EXITS = 17;
inline constexpr u32 EXIT_J_EXIT = 6;
inline constexpr u32 EXIT_J_CALL_SCRIPT_FUNCTION = 16;
extern const qxproc_code exit_table[NUM_EXITS];
// Entry n of exit_table; j_exit (with a message) for an index outside it.
qxproc_code exit_routine(s32 n);

// The shared reactions script and its pool.
extern cmo reactions_cmo;

void init_cmdscript_system();
// Takes size bytes of the wave heap for the pool; the base, or 0 (the record all zero).
u8* alloc_cmo_pool(cmo_pool* pool, u32 size);
// Frees the pool's block (it starts at end - size) and clears the record; an empty record is
// only cleared.
void destroy_cmo_pool(cmo_pool* pool);
// Clears the script, the data, the reserved word, the instruction pointer, the status and the
// register pointer; the registers and the jump target stay.
void init_cmdscript(cmdscript* script);

// Checks a file image (the file's own length, without the read's rounding); on failure writes a
// reason into why (when given).
bool cmdscript_verify(const u8* image, u32 length, char* why, u32 why_size);
// Loads the file into the record's pool. The record is emptied first (its name and pool stay);
// a file that cannot be opened, does not fit or fails verification leaves it empty.
void cmdscript_loadfile(cmo* script, const qx_file_info* file);
// The same from bytes in memory, as if they were the named file (for tools and tests).
void cmdscript_load_image(cmo* script, const char* name, const u8* bytes, u32 length);
// The same for the current language's variant: the file record that many places after it.
void cmdscript_loadfile_language(cmo* script, const qx_file_info* file);

void cmdscript_execute(const cmo* script, u32 index);
// Runs the function, then moves the running process to the jump target (j_exit without one).
[[noreturn]] void cmdscript_execute_and_jump(const cmo* script, u32 index);
f32 j_call_script_function();
// The index of the first function starting at the word index, or the function count.
u32 find_cmdscript_function_table_entry(const cmo* script, u32 word_index);

// Branch: the instruction pointer goes to code word target (a target outside the code ends the
// run, which the verifier rules out for loaded files).
void cmdscript_branch(cmdscript* script, u32 target);
// A text argument: the string at byte offset in block B ("" outside it).
const char* cmdscript_text(const cmdscript* script, u32 offset);
