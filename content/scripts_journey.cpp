// The quest's trial scripts. Every trial comes from one row of content/journey_trials.def; its
// texts come from the templates of its kind below, one per language. Buttons in the texts are
// the quest glyph key's characters ("=" B, "}" Y, "+" A, "{" X, "<" Z, "|" R, "[" L, "&" toward,
// "@" away), the same in every language; the move buttons of a move caption are the move list's.
#include "content/scripts_journey.h"

#include "content/scripts_moves.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace content {

namespace {

// The rows of the .def file use these names. A new kind needs a case in both briefing_text and
// setup_text: without the first its briefing starts out empty, without the second its setup sets
// no trial type.
enum trial_kind { PRESS, HITS, BLOCK, STEPS, DASH, STYLES, THROW, SPECIAL, MOVE, CHAIN, COMBO, BATCH, FIGHT, STRENGTH };

// One trial as the .def file lists it. The macros below fill it by position, so the order of the
// fields must match the order of the macro arguments.
struct trial_row {
    // The number at the end of the script name. It must not be 0, since number_after returns 0 for
    // a name that does not fit.
    int number;
    trial_kind kind;
    // Their meaning depends on the kind. For PRESS a and b are buttons 1 to 5 (b 0 for one
    // button), for MOVE a is a place in the move list and b a style slot, for CHAIN both are style
    // slots, and for COMBO a is a percentage, or 0 to ask for n hits. n is the count that the
    // texts and conditions share.
    int a, b, n;
    // A negative opponent in a fighter's trial is not an id but the turn of a rival: -2 calls
    // rival with k = 2.
    int opponent, arena, variant;
    unsigned flags;
    // level goes to the fight setup, names the object of a strength test and at 8 also sets the
    // drone's difficulty. seconds is the round timer and tick the length of its closing countdown,
    // 0 for none. fail is the id of an instant fail condition, 0 for none.
    int level, rounds, seconds, tick, coins, fail;
};

// The .def file is included twice, and in this pass only its JOURNEY_MISSION rows become entries.
const trial_row kMissions[] = {
#define JOURNEY_MISSION(number, kind, ...) {number, kind, __VA_ARGS__},
#include "content/journey_trials.def"
#undef JOURNEY_MISSION
};
// The fighters' rows are kept apart because their numbers are looked up separately: a mission and
// a fighter's trial may share a number. One row here serves all the quest fighters, with moves,
// style names and rivals filled in for each.
const trial_row kFighterTrials[] = {
#define JOURNEY_TRIAL(number, kind, ...) {number, kind, __VA_ARGS__},
#include "content/journey_trials.def"
#undef JOURNEY_TRIAL
};

// The quest containers' fighters and their ids, in the catalogue's order.
struct quest_fighter {
    // The fighter's part of a script name, as in "journey_vezhrak_001"; it must match exactly.
    const char* name;
    int id;
};
// The position is not the id: "ulvent" stands at position 2 and has id 14. rival counts in
// positions, so reordering the rows changes who meets whom, and the count 21 is repeated in rival
// and in the lookup.
const quest_fighter kQuestFighters[21] = {
    {"vezhrak", 0},     {"hexmor", 1},      {"ulvent", 14},      {"fatman", 20},
    {"zehnupavro", 3},  {"volkrash", 19},   {"yrvankazdel", 2},  {"weskagholan", 4},
    {"blind", 5},       {"pelskor", 6},     {"vostik", 7},       {"irbeth", 9},
    {"okthar", 10},     {"zirvela", 11},    {"duskelvehra", 12}, {"gozram", 13},
    {"seluvra", 15},    {"zogmar", 16},     {"vespryn", 17},     {"keshult", 18},
    {"vrego", 21}};

// The index is the language and also the column of every text5. Each prefix has four characters,
// which the lookup compares and cuts.
const char* const kPrefix[5] = {"", "spa_", "ger_", "fre_", "ita_"};

// The quest glyph of attack buttons 1 to 5.
const char kButtonGlyph[6] = {' ', '=', '}', '+', '{', '<'};

using text5 = const char* const[5];

// Briefings. {n} the count, {k} and {k2} the buttons, {move} a move's name, {style}, {style1},
// {style2} style names, {percent}, {rounds}.
text5 kPress1 = {"Attack with {k} {n} times.", "Ataca con {k} {n} veces.",
                 "Greife {n} Mal mit {k} an.", "Attaque {n} fois avec {k}.",
                 "Attacca {n} volte con {k}."};
// Used when a row has a second button. Both buttons share the count, and setup_text adds a
// condition of n for each.
text5 kPress2 = {"Attack with {k} {n} times, then with {k2} {n} times.",
                 "Ataca con {k} {n} veces y luego con {k2} {n} veces.",
                 "Greife {n} Mal mit {k} an, dann {n} Mal mit {k2}.",
                 "Attaque {n} fois avec {k}, puis {n} fois avec {k2}.",
                 "Attacca {n} volte con {k}, poi {n} volte con {k2}."};
text5 kHits = {"Land {n} attacks with {k}. Only hits count!",
               "Acierta {n} ataques con {k}. Solo cuentan los golpes!",
               "Triff {n} Mal mit {k}. Nur Treffer z\xE4hlen!",
               "Touche {n} fois avec {k}. Seuls les coups port\xE9s comptent!",
               "Colpisci {n} volte con {k}. Contano solo i colpi a segno!"};
// The same text serves both kinds of block that setup_text tells apart by a; only the message on
// screen differs.
text5 kBlock = {"Your opponent will attack you. Hold | to block {n} of the blows.",
                "Tu rival te atacar\xE1. Mant\xE9n | para bloquear {n} golpes.",
                "Dein Gegner greift an. Halte | und blocke {n} Schl\xE4ge.",
                "Ton adversaire va attaquer. Maintiens | pour bloquer {n} coups.",
                "L'avversario ti attaccher\xE0. Tieni premuto | per parare {n} colpi."};
text5 kSteps = {"Side step {n} times into the screen and {n} times out of it.",
                "Esquiva de lado {n} veces hacia el fondo y {n} veces hacia ti.",
                "Weiche {n} Mal nach hinten und {n} Mal nach vorn seitlich aus.",
                "Esquive de c\xF4t\xE9 {n} fois vers le fond et {n} fois vers toi.",
                "Schiva di lato {n} volte verso il fondo e {n} volte verso di te."};
// Accented letters are single Latin-1 bytes written as hex escapes. A literal is split after an
// escape when the next letter is a hex digit: in "zur\xFC" "ck" the c would otherwise be read as
// part of the escape. Keep the splits when editing these texts.
text5 kDash = {"Step in with & {n} times and back with @ {n} times.",
               "Avanza con & {n} veces y retrocede con @ {n} veces.",
               "Geh {n} Mal mit & vor und {n} Mal mit @ zur\xFC" "ck.",
               "Avance {n} fois avec & et recule {n} fois avec @.",
               "Avanza {n} volte con & e arretra {n} volte con @."};
text5 kStyles = {"Change your fighting style with [ {n} times, then land an attack in each of your three styles.",
                 "Cambia de estilo con [ {n} veces y acierta un ataque con cada uno de tus tres estilos.",
                 "Wechsle {n} Mal mit [ den Kampfstil und triff dann in jedem deiner drei Stile.",
                 "Change de style avec [ {n} fois, puis touche avec chacun de tes trois styles.",
                 "Cambia stile con [ {n} volte, poi colpisci con ognuno dei tuoi tre stili."};
text5 kThrow = {"Get close and throw your opponent {n} times.",
                "Ac\xE9rcate y derriba a tu rival {n} veces.",
                "Geh nah heran und wirf deinen Gegner {n} Mal.",
                "Approche-toi et projette ton adversaire {n} fois.",
                "Avvicinati e proietta l'avversario {n} volte."};
text5 kSpecial = {"Watch the special move your opponent shows you, then land {n} special moves of your own.",
                  "Observa el movimiento especial de tu rival y acierta {n} movimientos especiales propios.",
                  "Sieh dir die Spezialattacke deines Gegners an und triff {n} Mal mit deinen eigenen.",
                  "Observe le coup sp\xE9" "cial de ton adversaire, puis r\xE9ussis {n} coups sp\xE9" "ciaux.",
                  "Guarda la mossa speciale dell'avversario, poi mettine a segno {n} delle tue."};
text5 kMove = {"In your {style} style, land the {move} {n} times. Its buttons are shown below.",
               "Con tu estilo {style}, acierta {move} {n} veces. Sus botones se ven abajo.",
               "Triff im Stil {style} {n} Mal mit {move}. Die Tasten stehen unten.",
               "Avec ton style {style}, r\xE9ussis {move} {n} fois. Ses touches sont en bas.",
               "Con lo stile {style}, metti a segno {move} {n} volte. I tasti sono in basso."};
// {style} is slot 0 here, the style that closes the chain.
text5 kChain = {"Change to your {style1} style, then to {style2}, then back to {style}.",
                "Cambia al estilo {style1}, luego a {style2} y vuelve a {style}.",
                "Wechsle zum Stil {style1}, dann zu {style2} und zur\xFC" "ck zu {style}.",
                "Passe au style {style1}, puis {style2}, puis reviens au style {style}.",
                "Passa allo stile {style1}, poi a {style2} e torna a {style}."};
text5 kComboHits = {"Land a combo of {n} hits.", "Encadena un combo de {n} golpes.",
                    "Lande eine Kombo aus {n} Treffern.", "R\xE9ussis un combo de {n} coups.",
                    "Metti a segno una combo di {n} colpi."};
// Chosen when a is not 0; a is then the percentage and n is not used.
text5 kComboDamage = {"Land one combo that takes {percent} percent of your opponent's life.",
                      "Encadena un combo que quite el {percent} por ciento de la vida rival.",
                      "Lande eine Kombo, die {percent} Prozent der gegnerischen Energie nimmt.",
                      "R\xE9ussis un combo qui retire {percent} pour cent de sa vie.",
                      "Metti a segno una combo che tolga il {percent} per cento di vita."};
// {n} counts the throws and the blocks. The side step and the strike are asked for once each,
// whatever n is.
text5 kBatch = {"Three tasks: side step and land a strike, then {n} throws, then block {n} blows with |.",
                "Tres pruebas: esquiva y golpea, luego {n} derribos y bloquea {n} golpes con |.",
                "Drei Aufgaben: ausweichen und treffen, dann {n} W\xFC" "rfe, dann {n} Schl\xE4ge mit | blocken.",
                "Trois \xE9preuves: esquive et touche, puis {n} projections, puis bloque {n} coups avec |.",
                "Tre prove: schiva e colpisci, poi {n} proiezioni, poi para {n} colpi con |."};
text5 kFight = {"Defeat your opponent!", "Derrota a tu rival!", "Besiege deinen Gegner!",
                "Bats ton adversaire!", "Sconfiggi l'avversario!"};
text5 kFightRounds = {"Win {rounds} rounds against your opponent!",
                      "Gana {rounds} asaltos contra tu rival!",
                      "Gewinne {rounds} Runden gegen deinen Gegner!",
                      "Remporte {rounds} manches contre ton adversaire!",
                      "Vinci {rounds} round contro l'avversario!"};
// The English text carries the article itself, while the other languages take it from the object's
// name, because it changes with the word ("la planche", "le bloc").
text5 kStrength = {"A test of strength! Press + as fast as you can to build your might, then break the {object}.",
                   "Prueba de fuerza! Pulsa + lo m\xE1s r\xE1pido que puedas para ganar fuerza y rompe {object}.",
                   "Kraftprobe! Dr\xFC" "cke + so schnell du kannst, um Kraft zu sammeln, und zerschlage {object}.",
                   "\xC9preuve de force! Appuie sur + le plus vite possible pour gagner en force, puis brise {object}.",
                   "Prova di forza! Premi + pi\xF9 veloce che puoi per caricare la forza, poi spezza {object}."};
// The strength test's objects by level, as the briefings name them.
const char* const kStrengthObject[8][5] = {
    {"bamboo", "el bamb\xFA", "den Bambus", "le bambou", "il bamb\xF9"},
    {"coal", "el carb\xF3n", "die Kohle", "le charbon", "il carbone"},
    {"board", "la tabla", "das Brett", "la planche", "l'asse"},
    {"block", "el bloque", "den Block", "le bloc", "il blocco"},
    {"lumber", "el tronco", "den Stamm", "la b\xFB" "che", "il tronco"},
    {"marble", "el m\xE1rmol", "den Marmor", "le marbre", "il marmo"},
    {"iron", "el hierro", "das Eisen", "le fer", "il ferro"},
    {"diamond", "el diamante", "den Diamanten", "le diamant", "il diamante"},
};
// These additions start with a space because they are appended straight after the briefing's last
// sentence.
text5 kNoBlock = {" Blocking a single blow fails this trial.", " Si bloqueas un solo golpe, fallas.",
                  " Ein einziger Block l\xE4sst die Pr\xFC" "fung scheitern.",
                  " Bloquer un seul coup fait \xE9" "chouer l'\xE9preuve.",
                  " Parare un solo colpo fa fallire la prova."};
text5 kNoRetreat = {" Never back away: a back dash fails this trial.",
                    " No retrocedas: un salto atr\xE1s te hace fallar.",
                    " Kein R\xFC" "ckzug: ein Sprung zur\xFC" "ck l\xE4sst dich scheitern.",
                    " Ne recule pas: un saut arri\xE8re fait \xE9" "chouer l'\xE9preuve.",
                    " Non arretrare: uno scatto indietro fa fallire la prova."};
text5 kCountdown = {" Watch the clock!", " Vigila el tiempo!", " Achte auf die Zeit!",
                    " Surveille le temps!", " Occhio al tempo!"};
text5 kRetry = {"The trial is lost. Try again?", "Has fallado la prueba. Otra vez?",
                "Pr\xFC" "fung verloren. Noch einmal?", "\xC9preuve perdue. R\xE9" "essayer?",
                "Prova fallita. Riprovare?"};

// Captions of the move message and the batches.
text5 kCaptionAttack = {"Attack", "Ataque", "Angriff", "Attaque", "Attacco"};
text5 kCaptionBlock = {"Block", "Bloqueo", "Block", "Blocage", "Parata"};
// Shared by the side step and the dash trials, which differ in the buttons shown beside it.
text5 kCaptionStep = {"Side step", "Esquiva", "Ausweichen", "Esquive", "Schivata"};
text5 kCaptionStyle = {"Change style", "Cambio de estilo", "Stilwechsel", "Changer de style",
                       "Cambio stile"};
text5 kCaptionThrow = {"Throw", "Derribo", "Wurf", "Projection", "Proiezione"};
text5 kCaptionSpecial = {"Special move", "Movimiento especial", "Spezialattacke", "Coup sp\xE9" "cial",
                         "Mossa speciale"};
text5 kCaptionStrike = {"Side step and strike", "Esquiva y golpea", "Ausweichen und treffen",
                        "Esquive et frappe", "Schiva e colpisci"};

// The search goes on behind the inserted value, so a value that contains the key is not replaced
// again and the loop ends. The key must not be empty, as it would then be found at every position
// without end.
std::string replace_all(std::string s, const std::string& key, const std::string& value) {
    for (std::size_t at = s.find(key); at != std::string::npos; at = s.find(key, at + value.size()))
        s.replace(at, key.size(), value);
    return s;
}

// Makes one script argument of a text: a quote or backslash inside gets a backslash in front, so
// it cannot end the string early. Line breaks are passed through, which is why move names go
// through first_line before they get here.
std::string quoted(const std::string& s) {
    std::string q = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') q += '\\';
        q += c;
    }
    return q + "\"";
}

// The first line of a move-list name ("Rising Kick" of "Rising Kick\n(launches the foe)").
std::string first_line(const std::string& name) {
    // Without a line break find gives npos and the whole name is returned.
    return name.substr(0, name.find('\n'));
}

// What the text functions need to know about one trial. It only points to its row, which lives in
// one of the constant tables above.
struct trial_context {
    const trial_row* row;
    int language;
    int fighter; // the quest fighter whose moves the trial names; -1 for the training missions
    // The id after a rival's turn has been resolved; use this one, not the row's, which may be
    // negative.
    int opponent;
};

// The move a MOVE trial names: in its slot's list, the move a, else the first with a button.
move_desc named_move(const trial_context& c) {
    // briefing_text and setup_text both come through here, so the move named in the briefing is
    // the one whose button is counted.
    std::vector<move_desc> moves = fighter_style_moves(c.fighter, c.row->b);
    // Entries without a button cannot be counted by a condition and are passed over. With a = 4
    // and a list of three moves this loop does nothing and the search below starts again at the
    // top.
    for (std::size_t i = std::size_t(c.row->a); i < moves.size(); ++i)
        if (moves[i].button) return moves[i];
    for (const move_desc& m : moves)
        if (m.button) return m;
    // Reached only when no move in the list has a button; it keeps the condition on a valid
    // button, 1.
    return {"Jab", "B", 1};
}

// Picks the template of the kind, appends the sentences for the special rules and fills the
// placeholders last, so that the appended text is filled as well.
std::string briefing_text(const trial_context& c) {
    const trial_row& r = *c.row;
    const int l = c.language;
    std::string t;
    switch (r.kind) {
    case PRESS: t = r.b ? kPress2[l] : kPress1[l]; break;
    case HITS: t = kHits[l]; break;
    case BLOCK: t = kBlock[l]; break;
    case STEPS: t = kSteps[l]; break;
    case DASH: t = kDash[l]; break;
    case STYLES: t = kStyles[l]; break;
    case THROW: t = kThrow[l]; break;
    case SPECIAL: t = kSpecial[l]; break;
    case MOVE: t = kMove[l]; break;
    case CHAIN: t = kChain[l]; break;
    case COMBO: t = r.a ? kComboDamage[l] : kComboHits[l]; break;
    case BATCH: t = kBatch[l]; break;
    case FIGHT: t = r.rounds > 1 ? kFightRounds[l] : kFight[l]; break;
    // The mask keeps the index within the eight objects: level 7 is the diamond, and level 8 wraps
    // to 0, the bamboo.
    case STRENGTH: t = replace_all(kStrength[l], "{object}", kStrengthObject[r.level & 7][l]); break;
    }
    if (r.fail == 19) t += kNoBlock[l];
    if (r.fail == 24) t += kNoRetreat[l];
    if (r.tick) t += kCountdown[l];
    t = replace_all(t, "{n}", std::to_string(r.n));
    // This runs for every kind, also where a is no button, such as 30 for a combo of 30 percent.
    // The range check then falls back to button 1 instead of reading past the table; those
    // templates have no {k}, so the fallback is not seen. {k} does not match inside {k2}, as the
    // key includes the closing brace.
    t = replace_all(t, "{k}", std::string(1, kButtonGlyph[r.a >= 1 && r.a <= 5 ? r.a : 1]));
    t = replace_all(t, "{k2}", std::string(1, kButtonGlyph[r.b >= 1 && r.b <= 5 ? r.b : 1]));
    t = replace_all(t, "{percent}", std::to_string(r.a));
    t = replace_all(t, "{rounds}", std::to_string(r.rounds));
    // A training mission has fighter -1, for which there are no styles or moves to look up.
    if (c.fighter >= 0) {
        t = replace_all(t, "{move}", first_line(named_move(c).name));
        // A MOVE trial names the style its move belongs to, slot b; for the others {style} is slot
        // 0.
        t = replace_all(t, "{style}", fighter_style_name(c.fighter, r.kind == MOVE ? r.b : 0));
        t = replace_all(t, "{style1}", fighter_style_name(c.fighter, r.a));
        t = replace_all(t, "{style2}", fighter_style_name(c.fighter, r.b));
    }
    return t;
}

// Writes one command line: the name, then the arguments separated by spaces. Arguments are joined
// as they are, so texts must come already quoted. An empty list gives the bare name, as for
// _trial_start_new_batch.
std::string call(const std::string& slot, const std::vector<std::string>& args) {
    std::string s = slot;
    for (const std::string& a : args) s += " " + a;
    return s + "\n";
}
std::string num(int v) {
    return std::to_string(v);
}
// PRESS asks for kind 0 and HITS, whose briefing says that only hits count, for kind 2. Trials
// that ask the player to land something use 2 for it.
std::string condition(int id, int kind, int required) {
    return call("_journey_add_success_condition", {num(id), num(kind), num(required)});
}

// Function 1: the trial type first, then its conditions, texts, rules and opponent.
std::string setup_text(const trial_context& c) {
    const trial_row& r = *c.row;
    const int l = c.language;
    std::string s = "setup:\n";
    auto type = [&](int t) { s += call("_journey_set_trial_type", {num(t)}); };
    auto message = [&](const std::string& caption, const std::string& buttons) {
        s += call("_trial_set_move_message", {quoted(caption), quoted(buttons)});
    };
    // Becomes the progress flag of the display; it is cleared for the kinds that add no counted
    // condition or sequence.
    bool progress = true;
    switch (r.kind) {
    case PRESS:
        type(0);
        s += condition(r.a, 0, r.n);
        if (r.b) s += condition(r.b, 0, r.n);
        // The string turns buttons 1 to 5 into the letters of the move list, so a = 1 and b = 4
        // show "B X". Here a must really be 1 to 5, unlike in briefing_text there is no fallback.
        message(kCaptionAttack[l], std::string("BYAXr").substr(r.a - 1, 1) +
                                       (r.b ? std::string(" ") + "BYAXr"[r.b - 1] : ""));
        break;
    case HITS:
        type(0);
        s += condition(r.a, 2, r.n);
        message(kCaptionAttack[l], std::string(1, "BYAXr"[r.a - 1]));
        break;
    case BLOCK:
        type(0);
        // The choice of condition and the buttons shown hang on the same test of a and must change
        // together.
        s += condition(r.a ? 20 : 19, 0, r.n);
        message(kCaptionBlock[l], r.a ? "dR" : "R");
        break;
    case STEPS:
        type(0);
        s += condition(13, 0, r.n);
        s += condition(14, 0, r.n);
        message(kCaptionStep[l], "u d");
        break;
    case DASH:
        type(0);
        s += condition(15, 0, r.n);
        s += condition(16, 0, r.n);
        message(kCaptionStep[l], "/ :");
        break;
    case STYLES:
        type(0);
        s += condition(17, 0, r.n);
        // Condition ids 9 to 11 stand for style slots 0 to 2, so one landed attack is needed in
        // each style. The MOVE case uses the same rule with 9 + b.
        for (int id = 9; id <= 11; ++id) s += condition(id, 2, 1);
        message(kCaptionStyle[l], "l");
        break;
    case THROW:
        type(0);
        s += condition(7, 2, r.n);
        message(kCaptionThrow[l], "B");
        break;
    case SPECIAL:
        type(1);
        // Every repetition needs its own pair, the caption first and then the attack it stands
        // for: n = 3 writes three pairs.
        for (int i = 0; i < r.n; ++i) {
            s += call("_trial_add_required_sequence", {quoted(kCaptionSpecial[l]), quoted(" ")});
            s += call("_trial_add_required_attack", {"3", "255"});
        }
        break;
    case MOVE: {
        type(0);
        const move_desc m = named_move(c);
        // The move is counted by its button; the style it belongs to is asked for by a condition
        // of its own.
        s += condition(m.button, 2, r.n);
        s += condition(9 + r.b, 0, 1);
        message(first_line(m.name), m.buttons);
        break;
    }
    case CHAIN:
        type(1);
        // Slot 0 closes the list, so the player ends in the style the briefing names last. The
        // order here must follow kChain.
        for (int slot : {r.a, r.b, 0}) {
            s += call("_trial_add_required_sequence",
                      {quoted(fighter_style_name(c.fighter, slot)), quoted("l")});
            s += call("_trial_add_required_attack_nohit", {num(slot), "99"});
        }
        break;
    case COMBO:
        type(3);
        // One of the two numbers is 0 and the other is the goal: a = 30 gives 0 hits and 0.300000
        // of the life, a = 0 with n = 5 gives 5 hits and 0.000000.
        s += call("_trial_set_combo_requirement", {num(r.a ? 0 : r.n), std::to_string(r.a / 100.0)});
        progress = false;
        break;
    case BATCH:
        type(4);
        // Each caption is followed by the conditions of its task, in the order the briefing tells
        // them: side step and strike, throws, blocks. Moving a condition would put it under
        // another caption.
        s += call("_trial_add_batch_condition", {quoted(kCaptionStrike[l]), quoted("u")});
        s += condition(13, 0, 1);
        s += condition(6, 2, 1);
        s += call("_trial_add_batch_condition", {quoted(kCaptionThrow[l]), quoted("B")});
        s += condition(7, 2, r.n);
        s += call("_trial_add_batch_condition", {quoted(kCaptionBlock[l]), quoted("R")});
        s += condition(19, 0, r.n);
        // Comes after the last task, when all three batches have been described.
        s += call("_trial_start_new_batch", {});
        break;
    case FIGHT:
    case STRENGTH:
        // Neither kind adds a condition, as the outcome of the fight or the test decides.
        type(2);
        progress = false;
        break;
    }
    // SPECIAL, CHAIN and BATCH count as showing a message although they do not call the lambda:
    // their captions come with the sequences and batches.
    const bool message_shown = r.kind != COMBO && r.kind != FIGHT && r.kind != STRENGTH;
    s += call("_journey_setup_onscreen_display_items",
              {message_shown ? "1" : "0", progress ? "1" : "0", quoted("%d/%d")});
    // 0 means no such rule, so a condition with id 0 cannot be used here.
    if (r.fail) s += call("_trial_set_instant_fail_condition", {num(r.fail)});
    s += call("_fight_set_num_rounds", {num(r.rounds)});
    s += call("_fight_set_round_timer", {num(r.seconds)});
    // These are the labels script_text writes; renaming one there without changing it here would
    // leave the fight without its ending.
    s += call("_fight_set_ending_functions", {"success", "failure"});
    // The same test decides in script_text whether the tick function is declared and written. The
    // three must agree, or the setup would name a function that is not in the script.
    if (r.tick || r.kind == SPECIAL) s += call("_fight_set_tick_function", {"tick"});
    // In fights the number varies the animation between 1 and 4: trial 7 gets 1 + 7 % 4 = 4. The
    // other kinds use 2.
    s += call("_trial_set_loser_animations", {num(0), num(r.kind == FIGHT ? 1 + r.number % 4 : 2)});
    if (r.level == 8) s += call("_drone_set_difficulty_level", {"8"});
    return s + "end\n";
}

std::string tick_text(const trial_context& c) {
    const trial_row& r = *c.row;
    std::string s = "tick:\n";
    // This comes first, so a special move trial gets the demonstration even if its row has a
    // countdown. One pass lasts 90 + 210 = 300 ticks, at 60 a second.
    if (r.kind == SPECIAL) {
        // The passive opponent shows its special move every five seconds.
        s += call("_cmdscript_sleep", {"90"});
        // The row's a picks which special move is shown, so for this kind it is not a button.
        s += call("_drone_do_special_move", {"1", num(r.a)});
        s += call("_cmdscript_sleep", {"210"});
        return s + "end\n";
    }
    // The countdown of the round's last seconds (it counts inside the call), then nothing more
    // until the round ends.
    s += call("_cmdscript_sleep", {num((r.seconds - r.tick) * 60)});
    // With 60 seconds and a tick of 10 the sleep before this lasts (60 - 10) * 60 = 3000 ticks.
    // tick must not exceed seconds, or that sleep would be negative.
    s += call("_journey_start_countdown", {num(r.tick), "0.5", "0.7"});
    // 100 seconds of waiting, which keep the function from ending and beginning its countdown
    // anew.
    s += call("_cmdscript_sleep", {"6000"});
    return s + "end\n";
}

// Puts the whole script together: the function table, then the bodies in the same order. The
// declarations fix the indices, briefing 0, setup 1, success 2, failure 3 and, where there is one,
// tick 4, so new functions belong at the end.
std::string script_text(const trial_context& c) {
    const trial_row& r = *c.row;
    // The heading is in English whatever the script's language, so trials are easy to tell apart.
    // It must stay on one line, as the rest of a second line would be read as a command.
    std::string s = "; the quest trial: " + briefing_text({c.row, 0, c.fighter, c.opponent}) + "\n";
    s += ".function briefing briefing\n.function setup setup\n.function success success\n"
         ".function failure failure\n";
    if (r.tick || r.kind == SPECIAL) s += ".function tick tick\n";
    s += "briefing:\n";
    // Takes the opponent from the context, where a rival's turn has already become an id.
    s += call("_journey_setup_fight",
              {num(r.arena), num(r.variant), num(c.opponent), num(int(r.flags)), num(r.level)});
    s += call("_journey_show_text_window",
              {"0xFFFFFFFF", "0.15", "0.7", "0.7", quoted(briefing_text(c)), "1"});
    s += "end\n";
    s += setup_text(c);
    s += "success:\n";
    // The second argument depends on the size of the award: 50 coins give "6", 49 give "2".
    s += call("_give_dukral_award", {num(r.coins), r.coins >= 50 ? "6" : "2"});
    s += "end\n";
    s += "failure:\n";
    s += call("_journey_show_text_window", {"0xFFFFFFFF", "0.25", "0.6", "0.5", quoted(kRetry[c.language]), "12"});
    s += "end\n";
    if (r.tick || r.kind == SPECIAL) s += tick_text(c);
    return s;
}

// "mission_007" → 7 with stem "mission"; 0 when the name does not fit.
int number_after(const std::string& base, const std::string& stem) {
    // The length must be the stem, an underscore and exactly three digits: "mission_007" has 7 + 4
    // characters. This also keeps one fighter's name from matching a longer one that begins with
    // it.
    if (base.size() != stem.size() + 4 || base.compare(0, stem.size(), stem) || base[stem.size()] != '_')
        return 0;
    int n = 0;
    for (std::size_t i = stem.size() + 1; i < base.size(); ++i) {
        // One character that is no digit rejects the whole name, so "mission_0x7" gives 0 and not
        // a number read halfway.
        if (base[i] < '0' || base[i] > '9') return 0;
        n = n * 10 + (base[i] - '0');
    }
    return n;
}

// A rival of the fighter: the quest's fighters by turns, never the fighter itself.
int rival(int fighter_index, int k) {
    // Steps through the table three places per turn: position 0 with k = 1 gives position 4,
    // "zehnupavro", id 3. Since 3 * 7 = 21 the rivals repeat after seven turns.
    const int i = (fighter_index + 3 * k + 1) % 21;
    // With 21 fighters 3 * k + 1 is not divisible by 21, so the fighter does not meet itself; the
    // check matters once the table's size or the step changes.
    return kQuestFighters[i == fighter_index ? (i + 1) % 21 : i].id;
}

} // namespace

// The name is compared exactly, without a language prefix; -1 means that it is no quest fighter.
int journey_fighter_id(const std::string& container_fighter) {
    for (const quest_fighter& f : kQuestFighters)
        if (container_fighter == f.name) return f.id;
    return -1;
}

std::string journey_trial_script_source(const std::string& name) {
    // At least one character must stand before ".cmo", so a bare extension is turned away before
    // the name is cut.
    if (name.size() < 5 || name.compare(name.size() - 4, 4, ".cmo")) return "";
    std::string base = name.substr(0, name.size() - 4);
    int language = 0;
    for (int l = 1; l < 5; ++l)
        if (base.compare(0, 4, kPrefix[l]) == 0) {
            // The prefix is removed here so that the names below are compared in one form for all
            // languages.
            language = l;
            base = base.substr(4);
        }
    // A mission takes its opponent from the row unchanged and has no quest fighter, hence the -1.
    // When no row has the number, the search goes on below and ends with "".
    if (const int n = number_after(base, "mission"))
        for (const trial_row& r : kMissions)
            if (r.number == n) return script_text({&r, language, -1, r.opponent});
    for (int i = 0; i < 21; ++i) {
        const int n = number_after(base, std::string("journey_") + kQuestFighters[i].name);
        if (!n) continue;
        for (const trial_row& r : kFighterTrials) {
            if (r.number != n) continue;
            // The sign tells the two cases apart: 14 is fighter 14, while -1 is the first rival
            // counted from this fighter's position, so the same row gives different fighters
            // different opponents.
            const int opponent = r.opponent < 0 ? rival(i, -r.opponent) : r.opponent;
            return script_text({&r, language, kQuestFighters[i].id, opponent});
        }
    }
    // Reached for a name of another form and for a number that no row has.
    return "";
}

} // namespace content
