/*
 * Generates the text of three kinds of script: the intro movie's subtitles, the fighters'
 * biography captions and the solo forms. attract_script_source strips the extension and the
 * language prefix from the file name, then picks the generator by what is left. The subtitles and
 * captions are printed from the tables below, with the language as an index from 0 to 4, while a
 * form's sound events are drawn from a generator seeded with its name. The other public functions
 * lend the biography table and the small text helpers to other code.
 */
#include "content/scripts_attract.h"

#include <cstdio>
#include <string>

namespace content {

namespace {
// The intro movie's subtitles: start and end in milliseconds of the 40-second movie, then the
// text in English, Spanish, German, French and Italian, each at most 50 letters so that one line
// fits the screen in the subtitle font.
struct subtitle_line {
    // The spans are in ascending order and do not overlap: the first ends at 4500 and the second
    // starts at 5000. The last ends at 39800, inside the movie's 40000.
    int start, end;
    const char* text[5];
};
// The row's position is its function number in the script, so inserting a line renumbers those
// after it. The texts are spelled in plain ASCII, without accents and with ue or ae for umlauts.
const subtitle_line kSubtitles[] = {
    {1500, 4500, {"Every hundred years, the ember moon rises.", "Cada cien anos se alza la luna ascua.", "Alle hundert Jahre steigt der Glutmond auf.", "Tous les cent ans, la lune de braise se leve.", "Ogni cento anni sorge la luna di brace."}},
    {5000, 8200, {"And with it comes the tournament.", "Y con ella llega el torneo.", "Und mit ihm kommt das Turnier.", "Et avec elle vient le tournoi.", "E con lei arriva il torneo."}},
    {8800, 12000, {"Warriors cross mountains and seas to answer it.", "Guerreros cruzan montes y mares para responder.", "Krieger ueberqueren Berge und Meere fuer ihn.", "Des guerriers franchissent monts et mers.", "Guerrieri attraversano monti e mari."}},
    {12600, 15600, {"Masters of the fist, the blade and the staff.", "Maestros del puno, la espada y el baston.", "Meister der Faust, der Klinge und des Stabes.", "Maitres du poing, de la lame et du baton.", "Maestri del pugno, della lama e del bastone."}},
    {16200, 19200, {"Some come for glory. Some come for revenge.", "Unos vienen por la gloria. Otros por venganza.", "Manche kommen fuer Ruhm. Manche fuer Rache.", "Les uns pour la gloire. Les autres pour se venger.", "Alcuni vengono per la gloria. Altri per vendetta."}},
    {19800, 22600, {"All of them come to win.", "Todos vienen a ganar.", "Alle kommen, um zu siegen.", "Tous viennent pour vaincre.", "Tutti vengono per vincere."}},
    {23200, 26400, {"But the old temple keeps a darker secret.", "Pero el viejo templo guarda un secreto oscuro.", "Doch der alte Tempel birgt ein Geheimnis.", "Mais le vieux temple garde un sombre secret.", "Ma il vecchio tempio cela un segreto oscuro."}},
    {27000, 30000, {"Its master has never been defeated.", "Su maestro nunca ha sido derrotado.", "Sein Meister wurde nie besiegt.", "Son maitre n'a jamais ete vaincu.", "Il suo maestro non e mai stato sconfitto."}},
    {30600, 33200, {"He feeds on the strength of the fallen.", "Se alimenta de la fuerza de los caidos.", "Er naehrt sich von der Kraft der Gefallenen.", "Il se nourrit de la force des vaincus.", "Si nutre della forza dei caduti."}},
    {33800, 36000, {"Only one fighter can stand before him.", "Solo un luchador puede enfrentarse a el.", "Nur ein Kaempfer kann vor ihm bestehen.", "Un seul combattant peut lui faire face.", "Solo un combattente puo affrontarlo."}},
    {36400, 38400, {"The moon is rising.", "La luna se esta alzando.", "Der Mond geht auf.", "La lune se leve.", "La luna sta sorgendo."}},
    {38600, 39800, {"Step into the circle.", "Entra en el circulo.", "Tritt in den Kreis.", "Entre dans le cercle.", "Entra nel cerchio."}},
};

// The biography captions, by fighter id (none for the boss, 8, and fighter 22): the fighter's
// name, fighting style, home and a line of his story; the costume's caption tells of his other
// garb.
struct bio {
    const char* name;
    const char* style;
    const char* home;
    const char* story;
};
// The position is the fighter id, so an id without a biography keeps a row of null pointers, and a
// null name is what the code tests for. Style, home and story exist in English only; the other
// languages put the English style and home into their own sentence.
const bio kBios[24] = {
    {"Vezhrak", "karate", "the northern isles", "A temple guard who left his post to find the man who burned it."},
    {"Hexmor", "hung gar", "the river markets", "A dock worker whose fists settled every debt on the waterfront."},
    {"Yrvankazdel", "snake fist", "the jungle ruins", "Raised by hermits who taught him to strike before he is seen."},
    {"Zehnupavro", "eagle claw", "the high passes", "A mountain courier who fights as he climbs: never letting go."},
    {"Weskagholan", "hapkido", "the salt flats", "A wandering healer who knows where every joint bends, and breaks."},
    {"Blind", "drunken fist", "the tea houses", "Sightless since birth, he hears a punch before it is thrown."},
    {"Pelskor", "crane", "the lake monastery", "The youngest master of his order, patient as still water."},
    {"Vostik", "muay thai", "the border camps", "A prize fighter with a hundred wins and one loss he never forgot."},
    {nullptr, nullptr, nullptr, nullptr},
    {"Irbeth", "tai chi", "the bamboo valley", "She turns every attack back on the one who made it."},
    {"Okthor", "baji quan", "the iron foundries", "A smith who learned to hit as hard as his hammer."},
    {"Volkrashette", "butterfly swords", "the painted city", "A dancer whose twin blades never stop moving."},
    {"Duskelvehra", "double broadswords", "the desert forts", "Last of a line of sword saints, sworn to end the tournament."},
    {"Gozram", "staff", "the burning steppe", "A herdsman who drove off a warband with a single pole."},
    {"Ulvent", "tae kwon do", "the coastal cliffs", "His kicks are said to split the sea spray in two."},
    {"Seluvra", "eagle claw", "the cloud temple", "A temple archer who gave up the bow for her bare hands."},
    {"Zogmar", "wrestling", "the frozen north", "A giant of the ice fields who has never been thrown."},
    {"Vamp", "kali sticks", "the night harbour", "A smuggler queen who settles her quarrels in the dark."},
    {"Keshult", "jeet kune do", "the great city", "A street fighter who keeps only what works."},
    {"Volkrash", "katana", "the ruined castle", "A masterless swordsman seeking a worthy death."},
    {"Drunken Fighter", "drunken fist", "the roadside inns", "He staggers, he sways, and he is never where you strike."},
    {"Vrego", "kenpo", "the lava fields", "A miner who fought his way out of a collapsed pit."},
    {nullptr, nullptr, nullptr, nullptr},
    {"Wedrix", "iron fist", "the fortress gate", "The gatekeeper: no one has passed him and stood again."},
};

// Per language: "<name>, master of <style>, from <home>." and the costume's line.
constexpr const char* kBioLine[5] = {"%s, master of %s, from %s.", "%s, maestro de %s, de %s.",
                                     "%s, Meister des %s, aus %s.", "%s, maitre du %s, de %s.",
                                     "%s, maestro di %s, da %s."};
// Takes the name alone, where kBioLine takes name, style and home in that order. These are printf
// formats, so a translation has to keep the same number and order of %s.
constexpr const char* kCostumeLine[5] = {"%s in the garb of the tournament's opening night.",
                                         "%s con el traje de la noche inaugural del torneo.",
                                         "%s im Gewand der Eroeffnungsnacht des Turniers.",
                                         "%s dans la tenue de la nuit d'ouverture du tournoi.",
                                         "%s con l'abito della notte d'apertura del torneo."};

// Makes a string literal for the assembler: the text goes between double quotes, and a quote
// inside it gets a backslash in front. No other character is changed.
std::string quoted(const std::string& s) {
    std::string q = "\"";
    for (char c : s) q += c == '"' ? std::string("\\\"") : std::string(1, c);
    return q + "\"";
}

// Returns the index used by the text tables: 1 Spanish, 2 German, 3 French, 4 Italian. The loop
// skips eng_, because English and a name without a prefix both give 0. Searching backwards from
// position 0 matches only at the start of the name.
int language_of(const std::string& name) {
    static const char* const prefix[5] = {"eng_", "spa_", "ger_", "fre_", "ita_"};
    for (int l = 1; l < 5; ++l)
        if (name.rfind(prefix[l], 0) == 0) return l;
    return 0;
}

// Writes the function declarations first and then one body per subtitle, each under the label its
// declaration names.
std::string subtitles_text(int lang) {
    std::string t = "; the intro movie's subtitles: each function sets the next one\n";
    const int n = int(std::size(kSubtitles));
    // Runs to n inclusive: the 12 lines use sub0 to sub11, and sub12 is the extra function written
    // after the loop.
    for (int i = 0; i <= n; ++i) t += ".function sub" + std::to_string(i) + " sub" + std::to_string(i) + "\n";
    for (int i = 0; i < n; ++i) {
        const subtitle_line& s = kSubtitles[i];
        t += "sub" + std::to_string(i) + ":\n_add_subtitle " + quoted(s.text[lang]) + " " +
             std::to_string(s.start) + " " + std::to_string(s.end) + "\nend\n";
    }
    // The closing function sets an empty text with zero times, so the function after the last line
    // has something valid to run.
    return t + "sub" + std::to_string(n) + ":\n_add_subtitle \"\" 0 0\nend\n";
}

// Function 2 x fighter + alt belongs to one caption, so fighter 5 has bio10 for his story and
// bio11 for his costume. The 48 declarations are twice the 24 rows of kBios and have to change
// with them.
std::string biotext_text(int lang) {
    std::string t = "; the fighters' biography captions: function 2 x fighter, + 1 for the costume\n";
    for (int i = 0; i < 48; ++i) t += ".function bio" + std::to_string(i) + " bio" + std::to_string(i) + "\n";
    for (int f = 0; f < 24; ++f) {
        const bio& b = kBios[f];
        for (int alt = 0; alt < 2; ++alt) {
            t += "bio" + std::to_string(2 * f + alt) + ":\n";
            // A fighter without a name still gets both labels, with nothing but end in them. That
            // keeps the numbering intact and gives bio16 and bio17, declared for fighter 8, a
            // body.
            if (b.name) {
                char line[256];
                if (alt) std::snprintf(line, sizeof line, kCostumeLine[lang], b.name);
                else std::snprintf(line, sizeof line, kBioLine[lang], b.name, b.style, b.home);
                std::string text = line;
                // The story is added to the string after formatting, so it does not count against
                // the 256 bytes of line. The other languages stop after the home, as the stories
                // are not translated.
                if (!alt && lang == 0) text += std::string(" ") + b.story;
                t += "_bio_show_text_window 0.54 0.62 0.40 " + quoted(text) + "\n";
            }
            t += "end\n";
        }
    }
    return t;
}

// A solo form: function 0 frames the fighter and lists the form's sounds, function 1 moves the
// camera round him through the form's 1200 frames.
std::string kata_text(const std::string& base) {
    // Hashes the name into the seed, so a form gets the same events at every build while different
    // names normally get different ones. The arithmetic is unsigned and wraps on overflow.
    unsigned seed = 0;
    for (char c : base) seed = seed * 131 + unsigned(char(c));
    std::string t = "; " + base + ": the solo form\n.function setup setup\n.function perform perform\n";
    // This body is left open without an end, because the sound events written by the loop below
    // belong to setup as well.
    t += "setup:\n"
         "_camera_set_movement_focus 0\n"
         "_camera_set_lookat_focus 0\n"
         "_camera_set_movement_offset 0 1.4 0\n"
         "_camera_set_lookat_offset 0 1.0 0\n"
         "_camera_setup_radial_sweep 0.002 0.006 0.0001 -0.002 3.0 4.6 0.004 4.4 0\n"
         "_camera_set_movement_rate 0.06\n"
         "_camera_set_rotation_rate 0.1\n"
         "_camera_set_movement_mode 1\n"
         "_camera_set_look_mode 1\n"
         "_camera_set_glitch_flag\n";
    // Footfalls every 40 frames or so, a shout at each strike of the form.
    int frame = 20;
    // Every fourth event is a shout, which makes 24 footfalls and 8 shouts.
    for (int i = 0; i < 32; ++i) {
        // One step of a linear congruential generator for each event. The low bits of such a
        // generator repeat after short periods, so the sound and the spacing are taken from bit 16
        // and bit 20 upwards.
        seed = seed * 1103515245u + 12345u;
        const bool shout = i % 4 == 3;
        // Writes the frame, the sound's number and the kind: a shout is 0 to 5 with kind 0, a
        // footfall 0 to 2 with kind 1.
        t += "_add_kata_event " + std::to_string(frame) + " " +
             std::to_string(shout ? int(seed >> 16) % 6 : int(seed >> 16) % 3) + " " +
             (shout ? "0" : "1") + "\n";
        // The gap is 30 to 41 frames, so after the first event at 20 the second falls between 50
        // and 61.
        frame += 30 + int(seed >> 20) % 12;
    }
    // Closes setup. In perform, the first 300 ticks still play the sweep that setup installed, and
    // the three later sweeps get 300 each, which adds up to 1200.
    t += "end\n";
    // The performance: the camera sweeps in close and low, draws back high, circles the other
    // way at middle height and ends wide, 300 ticks each.
    t += "perform:\n"
         "_cmdscript_sleep 300\n"
         "_camera_setup_radial_sweep 0.004 0.009 0.0002 -0.003 2.4 3.6 0.006 3.6 -1\n"
         "_camera_set_movement_offset 0 0.9 0\n"
         "_camera_set_lookat_offset 0 1.1 0\n"
         "_cmdscript_sleep 300\n"
         "_camera_setup_radial_sweep 0.002 0.005 0.0001 0.003 3.6 5.4 0.003 4.0 -1\n"
         "_camera_set_movement_offset 0 2.6 0\n"
         "_camera_set_lookat_offset 0 0.9 0\n"
         "_cmdscript_sleep 300\n"
         "_camera_setup_radial_sweep -0.006 -0.003 0.0001 -0.002 3.0 4.4 -0.004 4.4 -1\n"
         "_camera_set_movement_offset 0 1.5 0\n"
         "_camera_set_lookat_offset 0 1.0 0\n"
         "_cmdscript_sleep 300\n"
         "end\n";
    return t;
}

} // namespace

// Returns false and leaves out untouched for an id outside 0 to 23 and for the rows without a
// name. The range is tested first, since the name test already indexes the table.
bool fighter_story_of(int fighter, fighter_story* out) {
    if (fighter < 0 || fighter >= 24 || !kBios[fighter].name) return false;
    *out = {kBios[fighter].name, kBios[fighter].style, kBios[fighter].home};
    return true;
}

// Gives other code access to language_of, which is local to this file. Only the start of the name
// matters, so an extension may stay on.
int script_language_of(const std::string& name) {
    return language_of(name);
}

std::string script_quoted(const std::string& s) {
    return quoted(s);
}

// Takes "ger_movie_subtitles.cmo" to the base "ger_movie_subtitles", language 2 and the plain name
// "movie_subtitles". A name without a dot is used whole. An empty result tells script_source to go
// on to its next generator.
std::string attract_script_source(const std::string& name) {
    const std::string base = name.substr(0, name.rfind('.'));
    const int lang = language_of(base);
    // All prefixes are 4 characters long. Language 0 strips nothing, so an eng_ prefix is still
    // there, which is why the biography test below also accepts "eng_biotext".
    const std::string plain = lang ? base.substr(4) : base;
    if (plain == "movie_subtitles") return subtitles_text(lang);
    if (plain == "biotext" || plain == "eng_biotext") return biotext_text(lang);
    // The length test comes first because size() - 5 is unsigned and would wrap on a shorter name;
    // it also turns away a bare "_kata". The Spanish, German, French and Italian prefixes are gone
    // by now, so those variants of a form share one seed and one text.
    if (plain.size() > 5 && plain.compare(plain.size() - 5, 5, "_kata") == 0) return kata_text(plain);
    return {};
}

} // namespace content
