/*
 * Finds a row by scanning for its id and picks the column from the console's language, asked anew
 * at each successful lookup.
 */
#include "frontend/text_table.h"

#include "platform/os/OSSettings.h"

namespace {

// Columns: English, Spanish, German, French, Italian.
struct TextRow {
    s32 id;
    const char* text[5];
};

// Some literals are split after a hex escape because the escape takes in any hex digits that
// follow: unsplit, "\xF6" would swallow the c of "chten".
constexpr TextRow kRows[] = {
    {177,
     {"Would you like to display in 60Hz mode?", "\xBF" "Deseas ver el juego en modo 60hz?",
      "M\xF6" "chten Sie den 60 Hz-Modus verwenden?", "Voulez-vous utiliser le mode 60 Hertz?",
      "Desideri utilizzare la modalit\xE0 60Hz?"}},
    {178, {"yes", "s\xED", "ja", "oui", "s\xEC"}},
    {179, {"no", "no", "nein", "non", "no"}},
    {180, {"%d Hz mode.", "Modo %d hz.", "%d Hz-Modus.", "Mode %d Hertz.", "Modalit\xE0 %d Hz."}},
};

int column() {
    switch (OSGetLanguage()) {
    case OS_LANG_SPANISH: return 1;
    case OS_LANG_GERMAN: return 2;
    case OS_LANG_FRENCH: return 3;
    case OS_LANG_ITALIAN: return 4;
    // English and any language without a column end up here.
    default: return 0;
    }
}

} // namespace

const char* get_string(s32 id) {
    for (const TextRow& row : kRows)
        if (row.id == id) return row.text[column()];
    return " ";
}
