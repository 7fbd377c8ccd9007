/*
 * Maps a script file's name to its assembler text and assembles that text into bytes. The text
 * comes from a chain of generators, each of which answers with an empty string when the name is
 * not one of its own.
 */
#include "content/scripts.h"

#include "content/cmo_asm.h"
#include "content/scripts_attract.h"
#include "content/scripts_camera.h"
#include "content/scripts_ending.h"
#include "content/scripts_journey.h"
#include "content/scripts_journey_map.h"
#include "content/scripts_moves.h"
#include "content/scripts_styles.h"
#include "content/scripts_reactions.h"

#include <cstdio>
#include <cstdlib>

namespace content {

// The first non-empty answer wins, so the order decides when two generators know a name. Camera
// shots are added only to a name that has moves. A name nobody knows yields a lone comment line.
std::string script_source(const std::string& name) {
    // A fighter's own script: its special moves, then its camera shots.
    if (std::string moves = style_script_source(name); !moves.empty())
        return moves + camera_script_source(name);
    if (name == "reactions.cmo") return reactions_script_source();
    if (std::string text = attract_script_source(name); !text.empty()) return text;
    if (std::string text = ending_script_source(name); !text.empty()) return text;
    if (std::string list = moves_script_source(name); !list.empty()) return list;
    if (std::string trial = journey_trial_script_source(name); !trial.empty()) return trial;
    if (std::string map = journey_map_script_source(name); !map.empty()) return map;
    return "; " + name + "\n";
}

bytes build_script(const std::string& name) {
    bytes out;
    std::string error;
    if (!cmo_asm::assemble(script_source(name), &out, &error)) {
        std::fprintf(stderr, "make_disc: script \"%s\": %s\n", name.c_str(), error.c_str());
        std::exit(1);
    }
    return out;
}

} // namespace content
