#pragma once
// The fighters' moves scripts ("<fighter>_moves.cmo"): function 0 describes the move list screen's
// four lists with _add_move_desc, the fighter's three styles (list 0 to 2) from the styles' own
// button moves, then the moves every fighter shares (list 3).
#include <string>

namespace content {

// The script text of a moves script's file name ("vezhrak_moves.cmo"); empty for other names.
std::string moves_script_source(const std::string& name);

} // namespace content
