#pragma once
// The fighting styles' command scripts and the fighters' own scripts, composed from a few move
// templates with per-style parameters.
#include <string>

namespace content {

// The text of a style script ("karate.cmo") or a fighter's own script ("vezhrak.cmo"); "" for
// any other name.
std::string style_script_source(const std::string& name);

// The special moves at the start of every fighter's own script (functions 0 to 9).
inline constexpr unsigned kOwnMoveFunctions = 10;

} // namespace content
