#pragma once
// The attract mode's command scripts: the intro movie's subtitles, the fighters' biography
// captions and the solo forms (content/scripts_attract.cpp).
#include <string>

namespace content {

// The text of a catalogue script name ("movie_subtitles.cmo", "spa_biotext.cmo",
// "eagleclaw_kata.cmo"); "" when the name is none of these.
std::string attract_script_source(const std::string& name);

// A fighter's biography: name, fighting style and home; false for a fighter without one.
struct fighter_story {
    const char* name;
    const char* style;
    const char* home;
};
bool fighter_story_of(int fighter, fighter_story* out);
// The language of a script name by its prefix ("spa_" 1 ... "ita_" 4; 0 otherwise).
int script_language_of(const std::string& name);
// A text as an assembler string.
std::string script_quoted(const std::string& s);

} // namespace content
