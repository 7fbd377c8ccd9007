/*
 * Holds the vault's cell table and the wording for its prizes in five languages, and packs both
 * into a data file. A cell's text kind picks a pair of formats, the language picks the row, and
 * the subject picks the name that is filled in. keldross_data_file checks the cells it is given,
 * writes one fixed-size record of big-endian words for each and gathers the texts in a block
 * behind the records. A record refers to its texts by their offset in that block.
 */
#include "content/keldross_data.h"

#include <cstdarg>
#include <cstdio>

namespace content {

// The macro hands its arguments on by position, so its parameter order, the rows of the included
// list and the fields of keldross_cell have to agree. More rows than kKeldrossCells do not
// compile; missing ones would be left as zeros.
const keldross_cell keldross_cells[kKeldrossCells] = {
#define KELDROSS_CELL(gold, price, kind, picture, category, sound, prize_kind, value, text, subject) \
    {gold, price, kind, picture, category, sound, prize_kind, value, text, subject},
#include "content/keldross_cells.def"
#undef KELDROSS_CELL
};

namespace {

// Texts are Latin-1, like the fonts: \xC4 A umlaut, \xC8 E grave, \xC9 E acute, \xCD I acute,
// \xD3 O acute, \xDC U umlaut.
const char* const kFighterNames[24] = {
    "VEZHRAK",   "HEXMOR",      "YRVAN KAZDEL", "ZEHNU PAVRO", "WESKA GHOLAN",   "ORBELTH",
    "PELSKOR",   "TEVRO NUSK",  "UZGRATH",      "IRBETH",      "OKTHAR",         "ZIRVELA",
    "DUSKEL VEHRA", "GOZRAM",   "FELVO ULVENT", "SELUVRA",     "ZOGMAR",         "VESPRYN",
    "KESHULT",   "VOL-KRASH",   "TA' VOSH NEMBU", "VREGO",     "PYRRUK",         "WEDRIX"};
// Indexed by a cell's subject modulo 20, so the order is part of the data: moving a name renames
// the prizes that point at it.
const char* const kArenaNames[20] = {
    "ACID BATH",       "YELTHA ACADEMY",       "HOUSE OF MAUDREL", "DRAGONFLY",
    "DRUM ARENA",      "DUSKEL VEHRA'S FORTRESS", "TEMBRASI TEMPLE", "HOLMVAR PALACE",
    "THE LADDER",      "LOST TOMB",            "PORTAL",           "DESPIRU TEMPLE",
    "PALACE GROUNDS",  "YRVAN KAZDEL'S PALACE", "LAVA SHRINE",     "TURVENA RUINS",
    "COFFIN TOMB",     "STUDIO",               "ZHALSHIP",         "UZGRATH'S LAIR"};
const char* const kMovieTitles[17] = {
    "THE BURNING OF THE TEMPLE", "NORTHERN ISLES",   "THE LADDER OF ELEVEN", "ASHES AND IRON",
    "THE MONK'S ROAD",           "BLADES AT DUSK",   "THE DRUM CALLS",       "SHADOW OF THE LAIR",
    "THE JADE OATH",             "A KING UNCROWNED", "STORM OVER THE SHIP",  "THE LAST LANTERN",
    "RIVERS OF ACID",            "THE VAULT OPENS",  "BROTHERS IN EXILE",    "THE CROWN OF BONE",
    "BEYOND THE PORTAL"};
// First index the language, second the coin kind. The language order is the same in all the text
// tables: English, Spanish, German, French, Italian.
const char* const kCoinNames[5][6] = {
    {"PLATINUM", "ONYX", "SAPPHIRE", "JADE", "RUBY", "GOLD"},
    {"PLATINO", "\xD3NICE", "ZAFIRO", "JADE", "RUB\xCD", "ORO"},
    {"PLATIN", "ONYX", "SAPHIR", "JADE", "RUBIN", "GOLD"},
    {"PLATINE", "ONYX", "SAPHIR", "JADE", "RUBIS", "OR"},
    {"PLATINO", "ONICE", "ZAFFIRO", "GIADA", "RUBINO", "ORO"}};

struct text_pair {
    const char* short_text;
    const char* long_text;
};
// By text kind, then language. Every format takes the subject's name (%s) or, for coins, the
// amount and the kind's name (%u %s).
const text_pair kFighterTexts[5] = {
    {"NEW FIGHTER: %s", "%s now stands among the fighters you can choose in every mode."},
    {"NUEVO LUCHADOR: %s", "%s ya est\xE1 entre los luchadores que puedes elegir en todos los modos."},
    {"NEUER K\xC4MPFER: %s", "%s steht jetzt in jedem Modus unter den w\xE4hlbaren K\xE4mpfern."},
    {"NOUVEAU COMBATTANT : %s", "%s rejoint les combattants que vous pouvez choisir dans tous les modes."},
    {"NUOVO LOTTATORE: %s", "%s \xE8 ora tra i lottatori che puoi scegliere in ogni modalit\xE0."}};
const text_pair kCostumeTexts[5] = {
    {"ALTERNATE COSTUME: %s", "%s can now wear a second costume: choose it on player select."},
    {"TRAJE ALTERNATIVO: %s", "%s ya puede llevar un segundo traje: el\xEDgelo al escoger luchador."},
    {"ALTERNATIVES KOST\xDCM: %s", "%s tr\xE4gt jetzt auf Wunsch ein zweites Kost\xFCm: w\xE4hle es bei der K\xE4mpferwahl."},
    {"COSTUME ALTERNATIF : %s", "%s peut d\xE9sormais porter un second costume : choisissez-le \xE0 la s\xE9lection."},
    {"COSTUME ALTERNATIVO: %s", "%s pu\xF2 ora indossare un secondo costume: sceglilo alla selezione."}};
// The split literal in the Spanish row is needed: a hex escape takes every hex digit that follows,
// so an unsplit \xE1 would swallow the c after it.
const text_pair kArenaTexts[5] = {
    {"NEW ARENA: %s", "%s is open: choose it before a versus or practice fight."},
    {"NUEVA ARENA: %s", "%s est\xE1 abierta: el\xEDgela antes de un combate versus o de pr\xE1" "ctica."},
    {"NEUE ARENA: %s", "%s ist offen: w\xE4hle sie vor einem Versus- oder Trainingskampf."},
    {"NOUVELLE AR\xC8NE : %s", "%s est ouverte : choisissez-la avant un duel ou un entra\xEEnement."},
    {"NUOVA ARENA: %s", "%s \xE8 aperta: sceglila prima di uno scontro versus o di allenamento."}};
const text_pair kMovieTexts[5] = {
    {"MOVIE: %s", "The movie \"%s\" can now be watched in the content gallery."},
    {"PEL\xCD" "CULA: %s", "Ya puedes ver la pel\xED" "cula \"%s\" en la galer\xED" "a."},
    {"FILM: %s", "Der Film \"%s\" ist jetzt in der Galerie zu sehen."},
    {"FILM : %s", "Le film \"%s\" peut d\xE9sormais \xEAtre vu dans la galerie."},
    {"FILMATO: %s", "Il filmato \"%s\" \xE8 ora visibile nella galleria."}};
// A translation may move the words around, but %u has to stay before %s, because text passes the
// amount first and these formats are read at run time.
const text_pair kCoinTexts[5] = {
    {"A BAG OF %u %s DUKRALS", "%u %s dukrals are added to your purse at once."},
    {"UNA BOLSA DE %u MONEDAS DE %s", "Se a\xF1" "aden %u monedas de %s a tu bolsa al instante."},
    {"EIN BEUTEL MIT %u %s-DUKRALS", "%u %s-Dukrals wandern sofort in deinen Beutel."},
    {"UNE BOURSE DE %u DUKRALS %s", "%u dukrals %s rejoignent aussit\xF4t votre bourse."},
    {"UNA BORSA DI %u DUKRAL %s", "%u dukral %s finiscono subito nella tua borsa."}};
// Pictures: by category 2, 3, 4, 7, 11, 12; the short text names the subject (%s).
const char* const kPictureShort[6][5] = {
    {"CHARACTER ART: %s", "ILUSTRACI\xD3N: %s", "FIGURENBILD: %s", "ILLUSTRATION : %s", "ILLUSTRAZIONE: %s"},
    {"ARENA VIEW: %s", "VISTA DE ARENA: %s", "ARENA-ANSICHT: %s", "VUE D'AR\xC8NE : %s", "VEDUTA: %s"},
    {"CONCEPT SKETCH %s", "BOCETO %s", "ENTWURFSSKIZZE %s", "CROQUIS %s", "BOZZETTO %s"},
    {"STORYBOARD %s", "GUION GR\xC1" "FICO %s", "STORYBOARD %s", "STORYBOARD %s", "STORYBOARD %s"},
    {"EARLY DESIGN %s", "DISE\xD1O INICIAL %s", "FR\xDCHER ENTWURF %s", "PREMIER DESSIN %s", "PRIMO DISEGNO %s"},
    {"PROMOTIONAL ART %s", "ARTE PROMOCIONAL %s", "WERBEBILD %s", "VISUEL PROMOTIONNEL %s", "ARTE PROMOZIONALE %s"}};
// These take no subject and are returned without formatting.
const char* const kPictureLong[5] = {
    "This picture can now be viewed full screen in the content gallery.",
    "Ya puedes ver esta imagen a pantalla completa en la galer\xED" "a.",
    "Dieses Bild ist jetzt in der Galerie bildschirmf\xFCllend zu sehen.",
    "Cette image peut d\xE9sormais \xEAtre vue en plein \xE9" "cran dans la galerie.",
    "Questa immagine \xE8 ora visibile a schermo intero nella galleria."};

std::string format(const char* f, ...) {
    char text[512];
    va_list args;
    va_start(args, f);
    // Cuts a longer text at 511 characters and still ends it with a zero.
    std::vsnprintf(text, sizeof text, f, args);
    va_end(args);
    return text;
}

s32 picture_row(u32 category) {
    switch (category) {
    case 2: return 0;
    case 3: return 1;
    case 4: return 2;
    case 7: return 3;
    case 11: return 4;
    // Category 12 lands here, and so does a category that is not listed.
    default: return 5;
    }
}

// A picture's subject: fighter art names a fighter, arena views an arena, the rest a number.
std::string picture_subject(const keldross_cell& c) {
    // Picture subjects count from 1; 0 is treated like 1 so that the subtraction cannot wrap.
    const u32 n = c.subject > 0 ? c.subject - 1 : 0;
    // Past the last name the list starts again with a higher number: subject 30 gives n = 29,
    // which is name 5 with number 2, "ORBELTH 2".
    if (c.category == 2) return format("%s %u", kFighterNames[n % 24], n / 24 + 1);
    if (c.category == 3) return format("%s %u", kArenaNames[n % 20], n / 20 + 1);
    return format("%u", c.subject);
}

std::string text(const keldross_cell& c, s32 language, bool long_text) {
    // A language outside 0 to 4 falls back to English.
    const s32 l = language >= 0 && language < 5 ? language : 0;
    auto pick = [&](const text_pair* t) { return long_text ? t[l].long_text : t[l].short_text; };
    switch (c.text_kind) {
    // For these kinds the subject counts from 0, and the remainder keeps it inside the table of
    // names.
    case 'F': return format(pick(kFighterTexts), kFighterNames[c.subject % 24]);
    case 'C': return format(pick(kCostumeTexts), kFighterNames[c.subject % 24]);
    case 'A': return format(pick(kArenaTexts), kArenaNames[c.subject % 20]);
    case 'M': return format(pick(kMovieTexts), kMovieTitles[c.subject % 17]);
    case 'K': return format(pick(kCoinTexts), c.prize_value, kCoinNames[l][c.subject % 6]);
    default:
        if (long_text) return kPictureLong[l];
        // The subject's temporary string lives until format has returned, so the pointer into it
        // stays valid.
        return format(kPictureShort[picture_row(c.category)][l], picture_subject(c).c_str());
    }
}

// Writes the highest byte first; the four bytes at the offset must already exist.
void put_word(bytes* out, u32 at, u32 v) {
    (*out)[at] = u8(v >> 24);
    (*out)[at + 1] = u8(v >> 16);
    (*out)[at + 2] = u8(v >> 8);
    (*out)[at + 3] = u8(v);
}

} // namespace

std::string keldross_short_text(const keldross_cell& c, s32 language) {
    return text(c, language, false);
}

std::string keldross_long_text(const keldross_cell& c, s32 language) {
    return text(c, language, true);
}

// Builds everything in local buffers and assigns out only at the end, so a failure leaves it
// untouched. The reason then goes to error, which must not be null.
bool keldross_data_file(const keldross_cell* cells, u32 count, s32 language, bytes* out,
                        std::string* error) {
    if (count != kKeldrossCells) {
        *error = format("the vault has %u cells, not %u", count, kKeldrossCells);
        return false;
    }
    // Sized and zeroed up front, so each record can be written at its own offset; the count has
    // been checked to match.
    bytes records(kKeldrossCells * kKeldrossRecordBytes);
    bytes texts;
    auto add_text = [&texts](const std::string& s) {
        // The offset is taken before the text is appended: a first text of 10 characters sits at
        // 0, and the next one at 11, after the ending zero.
        const u32 at = u32(texts.size());
        texts.insert(texts.end(), s.begin(), s.end());
        texts.push_back(0);
        return at;
    };
    for (u32 n = 0; n < count; ++n) {
        const keldross_cell& c = cells[n];
        // The checks come before the cell's texts and words are stored, and the first cell that
        // fails ends the build.
        if (c.price > kKeldrossMaxPrice) {
            *error = format("cell %u costs %u: the labels show at most %u", n, c.price, kKeldrossMaxPrice);
            return false;
        }
        if (c.price_kind > 5 || c.prize_kind > 105) {
            *error = format("cell %u names no coin kind", n);
            return false;
        }
        const u32 short_at = add_text(keldross_short_text(c, language));
        const u32 long_at = add_text(keldross_long_text(c, language));
        // The order of the words is the file's format. Words 5 and 9 are the text offsets, which
        // the check below relies on. The text kind and the subject are not stored; they only shape
        // the texts.
        const u32 words[10] = {c.gold,        c.price, c.price_kind, c.picture,
                               c.category,    short_at,               c.award_sound, c.prize_kind,
                               c.prize_value, long_at};
        for (u32 w = 0; w < 10; ++w) put_word(&records, n * kKeldrossRecordBytes + 4 * w, words[w]);
    }
    // Every offset must name a text that ends inside the block.
    for (u32 n = 0; n < count; ++n)
        for (u32 w : {5u, 9u}) {
            const u8* p = &records[n * kKeldrossRecordBytes + 4 * w];
            // The top byte is widened to unsigned first, since shifting it by 24 as an int could
            // run into the sign bit.
            const u32 at = u32(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
            // Comparing the start is enough: the block's last byte is a zero, so a text that
            // begins inside it also ends inside it.
            if (at >= texts.size()) {
                *error = format("cell %u: text offset %u outside the %zu-byte block", n, at, texts.size());
                return false;
            }
        }
    *out = std::move(records);
    // The texts start right behind the last record, so a text's place in the file is its offset
    // plus kKeldrossCells * kKeldrossRecordBytes.
    out->insert(out->end(), texts.begin(), texts.end());
    return true;
}

} // namespace content
