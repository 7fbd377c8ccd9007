/*
 * Turns a script name into the command-script text for the fighters' endings or for the credits.
 * The name is cut down to its base, its language prefix selects the column of the text tables, and
 * what is left picks one of two builders. The endings builder joins a fighter's story data with
 * one of the caption sets and writes one function per fighter id; the credits builder writes the
 * text lines, a camera setup and a timed form. The tables are constant and the text is built anew
 * on each call, so no state is kept here between calls.
 */
#include "content/scripts_ending.h"

#include "content/scripts_attract.h"

#include <cstddef>
#include <string>

namespace content {

namespace {

// The endings tell one of three stories, chosen by the fighter: {N} is the fighter's name, {H}
// his home and {S} his fighting style. Lines 1 to 3 go with the first picture, 4 and 5 with the
// second. Each line fits the caption window in two lines at most.
constexpr const char* kStories[3][5][5] = {
    {{"The ember moon sank, and {N} stood alone as champion.",
      "The tournament's prize lay untouched at {N}'s feet.",
      "Only one thing had ever mattered: the road home.",
      "In {H}, the people lit lanterns for the returning master.",
      "And {N} taught the children {S}, so the next moon would find them ready."},
     {"La luna ascua se hundio, y {N} quedo solo como campeon.",
      "El premio del torneo yacia intacto a los pies de {N}.",
      "Solo una cosa habia importado: el camino a casa.",
      "En {H}, la gente encendio faroles para el maestro.",
      "Y {N} enseno {S} a los ninos, para que la proxima luna los hallara listos."},
     {"Der Glutmond sank, und {N} stand allein als Champion da.",
      "Der Preis des Turniers lag unberuehrt zu Fuessen von {N}.",
      "Nur eines hatte je gezaehlt: der Weg nach Hause.",
      "In {H} entzuendeten die Menschen Laternen fuer den Meister.",
      "Und {N} lehrte die Kinder {S}, damit der naechste Mond sie bereit findet."},
     {"La lune de braise sombra, et {N} resta seul, champion.",
      "Le prix du tournoi gisait intact aux pieds de {N}.",
      "Une seule chose avait compte : le chemin du retour.",
      "A {H}, on alluma des lanternes pour le maitre.",
      "Et {N} enseigna le {S} aux enfants, pour que la prochaine lune les trouve prets."},
     {"La luna di brace tramonto, e {N} resto solo, campione.",
      "Il premio del torneo giaceva intatto ai piedi di {N}.",
      "Solo una cosa aveva contato: la strada di casa.",
      "A {H}, la gente accese lanterne per il maestro.",
      "E {N} insegno il {S} ai bambini, perche la prossima luna li trovi pronti."}},
    {{"With the last blow, the old temple fell silent.",
      "{N} had come for the master of the tournament, and found him.",
      "The vow sworn long ago was kept at last.",
      "{N} walked back to {H} under a quiet sky.",
      "Some say the champion still trains there, alone, every dawn."},
     {"Con el ultimo golpe, el viejo templo quedo en silencio.",
      "{N} vino por el maestro del torneo, y lo encontro.",
      "El juramento de antano por fin se cumplio.",
      "{N} volvio a {H} bajo un cielo tranquilo.",
      "Dicen que el campeon aun entrena alli, solo, cada amanecer."},
     {"Mit dem letzten Schlag verstummte der alte Tempel.",
      "{N} kam fuer den Meister des Turniers und fand ihn.",
      "Der alte Schwur war endlich erfuellt.",
      "{N} kehrte unter stillem Himmel nach {H} zurueck.",
      "Man sagt, der Champion trainiert dort noch, allein, jeden Morgen."},
     {"Au dernier coup, le vieux temple se tut.",
      "{N} etait venu pour le maitre du tournoi, et l'avait trouve.",
      "Le serment d'autrefois etait enfin tenu.",
      "{N} rentra a {H} sous un ciel paisible.",
      "On dit que le champion s'y entraine encore, seul, chaque aube."},
     {"All'ultimo colpo, il vecchio tempio tacque.",
      "{N} era venuto per il maestro del torneo, e lo trovo.",
      "Il giuramento di un tempo era infine mantenuto.",
      "{N} torno a {H} sotto un cielo quieto.",
      "Si dice che il campione vi si alleni ancora, solo, ogni alba."}},
    {{"The crowd chanted the name of {N} until dawn.",
      "Gold, glory and the tournament's power now belonged to one fighter.",
      "But power, {N} knew, is only ever borrowed.",
      "Far away in {H}, a new challenger began to train.",
      "The ember moon would rise again. {N} would be waiting."},
     {"La multitud coreo el nombre de {N} hasta el alba.",
      "Oro, gloria y el poder del torneo eran de un solo luchador.",
      "Pero {N} sabia que el poder solo se toma prestado.",
      "Lejos, en {H}, un nuevo rival empezo a entrenar.",
      "La luna ascua volvera a alzarse. {N} estara esperando."},
     {"Die Menge rief den Namen von {N} bis zum Morgengrauen.",
      "Gold, Ruhm und die Macht des Turniers gehoerten einem Kaempfer.",
      "Doch {N} wusste: Macht ist nur geliehen.",
      "Fern in {H} begann ein neuer Herausforderer zu trainieren.",
      "Der Glutmond wird wieder steigen. {N} wird warten."},
     {"La foule scanda le nom de {N} jusqu'a l'aube.",
      "L'or, la gloire et le pouvoir du tournoi etaient a un seul combattant.",
      "Mais {N} savait que le pouvoir n'est qu'emprunte.",
      "Loin, a {H}, un nouveau rival commenca a s'entrainer.",
      "La lune de braise se levera encore. {N} attendra."},
     {"La folla grido il nome di {N} fino all'alba.",
      "Oro, gloria e il potere del torneo erano di un solo combattente.",
      "Ma {N} sapeva che il potere e solo un prestito.",
      "Lontano, a {H}, un nuovo sfidante inizio ad allenarsi.",
      "La luna di brace sorgera ancora. {N} sara li ad attendere."}},
};

// Ticks each caption stays (its window fades in and out within them).
constexpr int kLineTicks = 330;

// Replaces the placeholders in a caption, every occurrence of one key before the next key. The
// search restarts at the beginning of the line after a replacement, so a value must not contain
// its own key or the loop would not end. A key that stands twice, as {N} does in the last line of
// the third story, is filled both times.
std::string fill(std::string line, const fighter_story& f) {
    // The keys are three characters long, which the fixed length in the replace below relies on; a
    // longer key would leave its tail in the caption. The first element names the pair type for
    // the whole list.
    for (const auto& [key, value] : {std::pair<const char*, const char*>{"{N}", f.name}, {"{H}", f.home}, {"{S}", f.style}})
        for (std::size_t at; (at = line.find(key)) != std::string::npos;) line.replace(at, 3, value);
    return line;
}

// Gives the data that fills a fighter's captions, or false when the fighter has no ending. The
// strings are plain pointers; those set here are literals and stay valid for the whole run.
bool story_of(int fighter, fighter_story* f) {
    // This case must come before the general lookup, which serves only fighters with a biography.
    // The texts are English and go unchanged into the captions of the other languages.
    if (fighter == 22) { // no biography page, but an ending
        *f = {"Torch", "iron fist", "the ember forge"};
        return true;
    }
    return fighter_story_of(fighter, f);
}

// Writes the function table first and then the bodies, both over ids 0 to 23 in the same order, so
// that a fighter's id can serve directly as the function index. lang must be 0 to 4, the columns
// of kStories.
std::string endings_text(int lang) {
    std::string t = "; the fighters' endings: function f is fighter f's\n";
    // Ids without a story are declared too: leaving one out would shift the index of every fighter
    // after it.
    for (int f = 0; f < 24; ++f) t += ".function end" + std::to_string(f) + " end" + std::to_string(f) + "\n";
    for (int f = 0; f < 24; ++f) {
        t += "end" + std::to_string(f) + ":\n";
        fighter_story story;
        // Without a story the body is only its label and "end", so calling that function is valid
        // and shows nothing.
        if (story_of(f, &story)) {
            // The remainder spreads the three stories over the ids. Fighter 22 gets 22 % 3 = 1,
            // the second story, so its fourth caption reads "Torch walked back to the ember forge
            // under a quiet sky."
            const auto& lines = kStories[f % 3][lang];
            t += "_ending_show_image 1\n";
            for (int i = 0; i < 5; ++i) {
                // The index counts from 0, so the second picture is requested just before the
                // fourth caption.
                if (i == 3) t += "_ending_show_image 2\n";
                // The placeholders are filled before quoting, so that characters coming from a
                // name, home or style are quoted along with the caption. The five captions
                // together ask for 5 * 330 = 1650 ticks.
                t += "_ending_show_text " + script_quoted(fill(lines[i], story)) + " " + std::to_string(kLineTicks) + "\n";
            }
            // Image 3 follows the last caption and has no text of its own.
            t += "_ending_show_image 3\n";
        }
        t += "end\n";
    }
    return t;
}

// The credits: headings (highlighted) over this game's own parts and the free software it is
// built with; an empty line is a gap.
struct credit {
    // 1 for a heading, 0 for an ordinary line or a gap; written as the last argument of the line's
    // call.
    int highlight;
    // Indexed by language in the same order as the stories: English, Spanish, German, French,
    // Italian.
    const char* text[5];
};
// The order of the rows is the order of the calls in the script. A gap is a row of its own, empty
// in all five languages, so that the layout is the same whichever column is read.
const credit kCredits[] = {
    {1, {"Draventh Vellmire", "Draventh Vellmire", "Draventh Vellmire", "Draventh Vellmire", "Draventh Vellmire"}},
    {0, {"", "", "", "", ""}},
    {1, {"Made by the versus team", "Hecho por el equipo versus", "Gemacht vom Team versus", "Realise par l'equipe versus", "Realizzato dal team versus"}},
    {0, {"", "", "", "", ""}},
    {1, {"The fights", "Los combates", "Die Kaempfe", "Les combats", "I combattimenti"}},
    {0, {"Fight mechanics and moves", "Mecanica de combate y movimientos", "Kampfmechanik und Bewegungen", "Mecanique de combat et coups", "Meccanica di combattimento e mosse"}},
    {0, {"Fighters and their rigs", "Luchadores y esqueletos", "Kaempfer und Skelette", "Combattants et squelettes", "Combattenti e scheletri"}},
    {0, {"The computer opponent", "El rival de la maquina", "Der Computergegner", "L'adversaire ordinateur", "L'avversario del computer"}},
    {0, {"Finishing moves and projectiles", "Remates y proyectiles", "Todesstoesse und Geschosse", "Coups de grace et projectiles", "Colpi finali e proiettili"}},
    {0, {"", "", "", "", ""}},
    {1, {"The world", "El mundo", "Die Welt", "Le monde", "Il mondo"}},
    {0, {"Arenas, skies and the camera", "Escenarios, cielos y camara", "Arenen, Himmel und Kamera", "Arenes, ciels et camera", "Arene, cieli e telecamera"}},
    {0, {"Particle effects", "Efectos de particulas", "Partikeleffekte", "Effets de particules", "Effetti particellari"}},
    {0, {"Rendering and the 3D kit", "Render y kit 3D", "Darstellung und 3D-Bausatz", "Rendu et kit 3D", "Rendering e kit 3D"}},
    {0, {"", "", "", "", ""}},
    {1, {"Sound and pictures", "Sonido e imagen", "Ton und Bild", "Son et image", "Suono e immagini"}},
    {0, {"Music and sound synthesised in code", "Musica y sonido sintetizados en codigo", "Musik und Klang im Code erzeugt", "Musique et sons synthetises par le code", "Musica e suoni sintetizzati nel codice"}},
    {0, {"Movies and the movie player", "Peliculas y reproductor", "Filme und Filmspieler", "Films et lecteur", "Filmati e lettore"}},
    {0, {"", "", "", "", ""}},
    {1, {"Around the fights", "Alrededor de los combates", "Rund um die Kaempfe", "Autour des combats", "Intorno ai combattimenti"}},
    {0, {"Menus and game modes", "Menus y modos de juego", "Menues und Spielmodi", "Menus et modes de jeu", "Menu e modalita di gioco"}},
    {0, {"The quest and the mini-games", "La mision y los minijuegos", "Die Reise und die Minispiele", "La quete et les mini-jeux", "La ricerca e i minigiochi"}},
    {0, {"Profiles, coins and memory cards", "Perfiles, monedas y tarjetas", "Profile, Muenzen und Speicherkarten", "Profils, pieces et cartes memoire", "Profili, monete e memory card"}},
    {0, {"The vault and the gallery", "La cripta y la galeria", "Die Gruft und die Galerie", "La crypte et la galerie", "La cripta e la galleria"}},
    {0, {"The built-in disc", "El disco integrado", "Die eingebaute Disc", "Le disque integre", "Il disco integrato"}},
    {0, {"", "", "", "", ""}},
    {1, {"Built with free software", "Hecho con software libre", "Mit freier Software gebaut", "Construit avec des logiciels libres", "Costruito con software libero"}},
    {0, {"SDL2", "SDL2", "SDL2", "SDL2", "SDL2"}},
    {0, {"Mesa and OpenGL", "Mesa y OpenGL", "Mesa und OpenGL", "Mesa et OpenGL", "Mesa e OpenGL"}},
    {0, {"Boost.Context", "Boost.Context", "Boost.Context", "Boost.Context", "Boost.Context"}},
    {0, {"CLI11", "CLI11", "CLI11", "CLI11", "CLI11"}},
    {0, {"FreeType and the DejaVu fonts", "FreeType y las fuentes DejaVu", "FreeType und die DejaVu-Schriften", "FreeType et les polices DejaVu", "FreeType e i caratteri DejaVu"}},
    {0, {"libvpx, libwebm and libopus", "libvpx, libwebm y libopus", "libvpx, libwebm und libopus", "libvpx, libwebm et libopus", "libvpx, libwebm e libopus"}},
    {0, {"GoogleTest and Google Benchmark", "GoogleTest y Google Benchmark", "GoogleTest und Google Benchmark", "GoogleTest et Google Benchmark", "GoogleTest e Google Benchmark"}},
    {0, {"No sound font: every note is made by the game", "Sin banco de sonidos: cada nota la crea el juego", "Keine Klangbank: jeder Ton entsteht im Spiel", "Aucune banque de sons : chaque note vient du jeu", "Nessun banco di suoni: ogni nota nasce dal gioco"}},
    {0, {"", "", "", "", ""}},
    {1, {"Thank you for playing", "Gracias por jugar", "Danke fuers Spielen", "Merci d'avoir joue", "Grazie per aver giocato"}},
};

// The three declarations come in the order of the function indices 0, 1 and 2; reordering them
// would make a caller run the wrong part. Only the first function depends on lang, the camera and
// the form are alike in every language.
std::string credits_text(int lang) {
    std::string t = "; the credits: 0 the lines, 1 the form's camera and sounds, 2 the form\n"
                    ".function lines lines\n.function setup setup\n.function form form\nlines:\n";
    // Gaps are written like any other row, as a call with an empty string, which keeps them in
    // their place between the groups.
    for (const credit& c : kCredits)
        t += "_credits_add_text " + script_quoted(c.text[lang]) + " " + std::to_string(c.highlight) + "\n";
    // Ends the line function and opens the setup. Focus, rates and modes are set here once, and
    // the form function below builds on them.
    t += "end\nsetup:\n"
         "_camera_set_movement_focus 0\n"
         "_camera_set_lookat_focus 0\n"
         "_camera_set_movement_offset 0 1.3 0\n"
         "_camera_set_lookat_offset 0 1.0 0\n"
         "_camera_setup_radial_sweep 0.001 0.004 0.0001 -0.0015 3.4 5.0 0.003 4.8 0\n"
         "_camera_set_movement_rate 0.05\n"
         "_camera_set_rotation_rate 0.08\n"
         "_camera_set_movement_mode 1\n"
         "_camera_set_look_mode 1\n"
         "_camera_set_glitch_flag\n";
    // The first event falls on frame 30 and the others follow 44 frames apart, so the last of the
    // 24 is on 30 + 23 * 44 = 1042. The second argument runs 0, 1, 2 and starts over, the third
    // stays 1.
    int frame = 30;
    for (int i = 0; i < 24; ++i, frame += 44) t += "_add_kata_event " + std::to_string(frame) + " " + std::to_string(i % 3) + " 1\n";
    // The form changes only the sweep and the movement offset, so it needs setup to have run
    // before it. The view from setup holds for 400 ticks, the second sweep for the next 400, and
    // the third, which turns the other way with negative speeds, for the last 400: 1200 ticks in
    // all.
    t += "end\nform:\n"
         "_cmdscript_sleep 400\n"
         "_camera_setup_radial_sweep 0.002 0.005 0.0001 0.002 3.0 4.2 0.004 4.0 -1\n"
         "_camera_set_movement_offset 0 2.2 0\n"
         "_cmdscript_sleep 400\n"
         "_camera_setup_radial_sweep -0.004 -0.002 0.0001 -0.002 3.6 5.2 -0.003 4.6 -1\n"
         "_camera_set_movement_offset 0 1.1 0\n"
         "_cmdscript_sleep 400\n"
         "end\n";
    return t;
}

} // namespace

// The lookup behind both script names; an unknown name gives an empty string, which tells the
// caller to look elsewhere.
std::string ending_script_source(const std::string& name) {
    // Cuts at the last dot. Without a dot rfind gives npos and the whole name is kept.
    const std::string base = name.substr(0, name.rfind('.'));
    const int lang = script_language_of(base);
    // A language prefix is four characters with its underscore, so "spa_credits" gives language 1
    // and the plain name "credits". Language 0 means no prefix, and nothing may be cut then.
    const std::string plain = lang ? base.substr(4) : base;
    if (plain == "character_endings") return endings_text(lang);
    if (plain == "credits") return credits_text(lang);
    return {};
}

} // namespace content
