#pragma once
// The endings' and the credits' command scripts: "character_endings.cmo" (function f: fighter
// f's ending, its pictures and timed texts) and "credits.cmo" (function 0 the credit lines, 1
// the form's camera and sounds, 2 the form), each in five languages.
#include <string>

namespace content {

// The text of "character_endings.cmo", "credits.cmo" or a language variant; "" for another name.
std::string ending_script_source(const std::string& name);

} // namespace content
