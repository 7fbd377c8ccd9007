#include "content/scripts.h"

#include "content/cmo_asm.h"
#include "content/scripts_camera.h"
#include "content/scripts_moves.h"
#include "content/scripts_styles.h"

#include <cstdio>
#include <cstdlib>

namespace content {

std::string script_source(const std::string& name) {
    // A fighter's own script: its special moves, then its camera shots.
    if (std::string moves = style_script_source(name); !moves.empty())
        return moves + camera_script_source(name);
    if (std::string list = moves_script_source(name); !list.empty()) return list;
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
