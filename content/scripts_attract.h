#pragma once
// The attract mode's command scripts: the intro movie's subtitles, the fighters' biography
// captions and the solo forms (content/scripts_attract.cpp).
#include <string>

namespace content {

// The text of a catalogue script name ("movie_subtitles.cmo", "spa_biotext.cmo",
// "eagleclaw_kata.cmo"); "" when the name is none of these.
std::string attract_script_source(const std::string& name);

} // namespace content
