/*
 * Answers a few ids of table 1 from a switch, with a blank for the rest.
 */
#include "frontend/text_least.h"

const char* wox_find_text(s32 id, s32 table) {
    if (table != 1) return " ";
    switch (id) {
    case 6: return "EMPTY";
    case 61: return "game settings";
    case 62: return "Game settings";
    default: return " ";
    }
}
