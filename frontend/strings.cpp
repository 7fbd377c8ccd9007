#include "frontend/strings.h"

#include "frontend/text.h"

namespace {

// Columns: English, Spanish, German, French, Italian. Only the rows the kernel and the boot
// display use are held so far; the controller-removed message (36 to 42) is in English only.
struct TextRow {
    s32 id;
    const char* text[5];
};

#define SAME5(s) {s, s, s, s, s}
constexpr TextRow kRows[] = {
    {36, SAME5("CONTROLLER REMOVED")},
    {37, SAME5("PLEASE RECONNECT")},
    {38, SAME5("THE CONTROLLER")},
    {39, SAME5("IN CONTROLLER")},
    {40, SAME5("SOCKET %d AND")},
    {41, SAME5("PRESS START TO")},
    {42, SAME5("CONTINUE")},
    {177,
     {"Would you like to display in 60Hz mode?", "\xBF" "Deseas ver el juego en modo 60hz?",
      "M\xF6" "chten Sie den 60 Hz-Modus verwenden?", "Voulez-vous utiliser le mode 60 Hertz?",
      "Desideri utilizzare la modalit\xE0 60Hz?"}},
    {178, {"yes", "s\xED", "ja", "oui", "s\xEC"}},
    {179, {"no", "no", "nein", "non", "no"}},
    {180, {"%d Hz mode.", "Modo %d hz.", "%d Hz-Modus.", "Mode %d Hertz.", "Modalit\xE0 %d Hz."}},
};
#undef SAME5

} // namespace

const char* get_string(s32 id) {
    const s32 column = get_language_index();
    for (const TextRow& row : kRows)
        if (row.id == id) return row.text[column >= 0 && column < 5 ? column : 0];
    return " ";
}
