#pragma once
// The command-script assembler and disassembler, over one text form, both driven by the game's
// slot table (fight/script_functions.def).
//
// The text form, one statement a line; ';' starts a comment outside quotes:
//   .function NAME LABEL [DATA]   a function-table entry: its first instruction at LABEL, its data
//                                 at byte DATA of block A (0 when left out); entries keep the
//                                 order of these lines
//   .a HEX...                     bytes appended to block A
//   .b "TEXT"                     a string appended to block B (texts are also added on first use)
//   LABEL:                        names the next code word
//   _slot_name ARG...             a call; the arguments follow the slot's types:
//                                   i  an integer (decimal or 0x hex)
//                                   f  a float (1.5, -2, or f:0xBITS for any bit pattern)
//                                   s  "a text" (escapes \" \\ \n \t \xNN), or b:OFFSET
//                                   t  a label, or w:INDEX (a code word index)
//                                   a  an animation reference, an integer: 0-199 the fighter's
//                                      current style, 200-399 the shared table, 400-499 the
//                                      fighter's own, 500-599 the opponent's style (from entry
//                                      95), 600 up the opponent's own (from entry 20)
//   end                           an end word
//   .word 0xWORD                  a raw code word
// Labels resolve to word indices counted from the start of the code.
#include <cstdint>
#include <string>
#include <vector>

namespace cmo_asm {

// On failure, error holds "line N: ..." (with the slot's name for a call that does not match).
bool assemble(const std::string& text, std::vector<std::uint8_t>* out, std::string* error);
// Any file whose header fits; calls whose count differs from their slot's come out as .word.
bool disassemble(const std::vector<std::uint8_t>& file, std::string* out, std::string* error);

} // namespace cmo_asm
