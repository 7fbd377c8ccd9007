#pragma once
// The shared reactions script of the built-in disc ("reactions.cmo").
#include <string>

namespace content {

inline constexpr unsigned NUM_REACTION_SCRIPT_FUNCTIONS = 113;
// Its text for the assembler (content/cmo_asm.h).
std::string reactions_script_source();

} // namespace content
