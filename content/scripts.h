#pragma once
// The disc's command scripts: their text (content/cmo_asm.h) and the bytes the assembler makes
// of it.
#include "content/section_writer.h"

#include <string>

// The text of the catalogue's script file name ("reactions.cmo"). No script has functions yet:
// each is an empty script until its moves, trials or texts are written.
namespace content {

std::string script_source(const std::string& name);
// The assembled file; the build stops with the assembler's message when the text is wrong.
bytes build_script(const std::string& name);

} // namespace content
