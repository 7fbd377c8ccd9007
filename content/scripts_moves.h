#pragma once
// The fighters' moves scripts ("<fighter>_moves.cmo"): function 0 describes the move list screen's
// four lists with _add_move_desc, the fighter's three styles (list 0 to 2) from the styles' own
// button moves, then the moves every fighter shares (list 3).
#include <string>
#include <vector>

namespace content {

struct move_desc {
    std::string name;    // as the move list shows it; a second line after "\n"
    std::string buttons; // in the move-list glyph key
    int button;          // the attack button 1 to 5 the move ends on; 0 for a chain
};
// A fighter's moves in one of its style slots (0 to 2), as its move list names them.
std::vector<move_desc> fighter_style_moves(int fighter, int slot);
// The style's name as the move list titles it ("Tai Chi").
std::string fighter_style_name(int fighter, int slot);

// The script text of a moves script's file name ("vezhrak_moves.cmo"); empty for other names.
std::string moves_script_source(const std::string& name);

} // namespace content
