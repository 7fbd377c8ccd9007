#include "content/scripts_journey_map.h"

#include <cstdio>
#include <cstring>
#include <iterator>

namespace content {

namespace {

struct region_row {
    int first_group;
    int tile;
    int weather;
    const char* name[5];
};
const region_row kRegions[] = {
#define REGION(first, tile, weather, en, es, de, fr, it) {first, tile, weather, {en, es, de, fr, it}},
#include "content/journey_regions.def"
#undef REGION
};

// The map's fixed heights: the ground's top, the camera's (the screen sets it), and the monk's
// stop, which the screen raises by 29.5 to the monk's feet.
constexpr float kGround = -930.0f;
constexpr float kMonkStop = kGround - 29.5f;
constexpr float kNumberLift = 120.0f;
constexpr float kCameraBack = 800.0f;
// The walk covers 54.975 per step: the nodes lie that many steps apart along the road.
constexpr float kNodeSpacing = 54.975f * kJourneyWalkSteps;
constexpr float kTileLength = 5.0f * kNodeSpacing;

const char* const kPrefix[5] = {"", "spa_", "ger_", "fre_", "ita_"};

// The introduction flight's subtitles, in the five languages.
const char* const kIntroLines[][5] = {
    {"The old roads still lead to the temple.", "Los viejos caminos a\xFAn llevan al templo.", "Die alten Wege f\xFChren noch zum Tempel.", "Les vieilles routes m\xE8nent encore au temple.", "Le antiche strade portano ancora al tempio."},
    {"Each mission on the way will test you.", "Cada misi\xF3n del camino te pondr\xE1 a prueba.", "Jeder Auftrag auf dem Weg pr\xFC" "ft dich.", "Chaque mission du chemin vous \xE9prouvera.", "Ogni missione lungo la via ti metter\xE0 alla prova."},
    {"Follow the monk. He knows the way.", "Sigue al monje. \xC9l conoce el camino.", "Folge dem M\xF6nch. Er kennt den Weg.", "Suivez le moine. Il conna\xEEt le chemin.", "Segui il monaco. Conosce la strada."},
};

const region_row& region_of(int group) {
    const region_row* r = &kRegions[0];
    for (const region_row& row : kRegions)
        if (row.first_group <= group) r = &row;
    return *r;
}

std::string num(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.3f", double(v));
    return b;
}

std::string quoted(const char* s) {
    std::string t = "\"";
    for (const char* p = s; *p; ++p) {
        if (*p == '"' || *p == '\\') t += '\\';
        t += *p;
    }
    return t + "\"";
}

// A small fixed sequence per group, so that every build lays the same landscape.
struct scatter {
    unsigned state;
    float next(float lo, float hi) {
        state = state * 1103515245u + 12345u;
        return lo + (hi - lo) * float((state >> 8) & 0xFFFF) / 65535.0f;
    }
    int pick(int n) {
        state = state * 1103515245u + 12345u;
        return int((state >> 8) % unsigned(n));
    }
};

std::string object(int part, int flags, float x, float y, float z) {
    return "_add_journey_map_object " + std::to_string(part) + " " + std::to_string(flags) + " " +
           num(x) + " " + num(y) + " " + num(z) + "\n";
}

// The mini-map pieces of the map arena's model (section 0x2BD entry 1): far peaks with their
// snow caps along both sides of a region, a pagoda on the hillside and two lanterns by its
// last marker.
std::string mini_map(scatter* s, int node, float z) {
    auto piece = [](int part, float x, float y, float pz) {
        return "_add_journey_mini_map " + std::to_string(part) + " 0 " + num(x) + " " + num(y) + " " +
               num(pz) + "\n";
    };
    std::string t;
    if (node == 0 || node == 3) {
        for (int side = -1; side <= 1; side += 2) {
            const float x = float(side) * s->next(1100.0f, 1500.0f);
            const float pz = z + s->next(0.0f, 2.0f * kNodeSpacing);
            t += piece(kMiniPeak, x, kGround - 20.0f, pz);
            t += piece(kMiniPeakSnow, x, kGround + 360.0f, pz);
        }
    }
    if (node == 4) {
        t += piece(kMiniPagoda, s->pick(2) ? -420.0f : 420.0f, kGround, z + 60.0f);
        t += piece(kMiniLantern, 22.0f, kGround, z - 40.0f);
        t += piece(kMiniLantern, 82.0f, kGround, z - 40.0f);
    }
    return t;
}

// Pieces 20 to 27 of every tile: 20 tall growth, 21 low growth, 22 a large rock, 23 and 24 a
// hut and its roof, 25 a bridge, 26 a post, 27 a patch on the ground.
std::string landscape_near(scatter* s, int node, float z, bool water_here) {
    std::string t;
    for (int side = -1; side <= 1; side += 2) {
        const int pieces = 3 + s->pick(3);
        for (int i = 0; i < pieces; ++i) {
            const float x = float(side) * s->next(110.0f, 520.0f);
            const float pz = z + s->next(-50.0f, 50.0f);
            const int kind = s->pick(5);
            const int turn = s->pick(2) ? 0x04 : 0x10;
            switch (kind) {
            case 0:
            case 1: t += object(20, turn, x, kGround, pz); break;
            case 2: t += object(21, 0, x, kGround, pz); break;
            case 3: t += object(22, turn, x, kGround, pz); break;
            default: t += object(27, 0, x, kGround + 0.5f, pz); break;
            }
        }
    }
    // A hut by every other node, a post by the road at each.
    if (node % 2 == 1) {
        const float x = s->pick(2) ? -230.0f : 230.0f;
        t += object(23, 0, x, kGround, z + 20.0f);
        t += object(24, 0, x, kGround + 44.0f, z + 20.0f);
    }
    t += object(26, 0, -45.0f, kGround, z - 30.0f);
    if (water_here) {
        t += object(kTileWater, 0x08, 0.0f, kGround + 1.0f, z + kNodeSpacing / 2.0f);
        t += object(25, 0, 0.0f, kGround, z + kNodeSpacing / 2.0f);
    }
    return t;
}

std::string region_source(int group, int lang) {
    const region_row& r = region_of(group);
    scatter s{unsigned(group * 7919 + 17)};
    std::string t = "; map group " + std::to_string(group + 1) + ": trials " +
                    std::to_string(5 * group + 1) + " to " + std::to_string(5 * group + 5) + "\n";
    t += ".function region region\n";
    if (group == 0) t += ".function intro intro\n";
    t += "region:\n";
    t += "_journey_init_region " + std::to_string(r.tile) + " " + std::to_string(r.weather) + " " +
         quoted(r.name[lang]) + "\n";
    // The ground and the road run under the whole group, shown whatever the nodes do.
    t += object(kTileGround, 0, 0.0f, kGround, kTileLength / 2.0f);
    t += object(kTileRoad, 0, 0.0f, kGround + 0.5f, kTileLength / 2.0f);
    const int water_node = s.pick(5);
    for (int k = 0; k < 5; ++k) {
        const int trial = 5 * group + 1 + k;
        const float z = kNodeSpacing * (float(k) + 0.5f);
        const int marker = k == 4 ? kTileBigMarker : kTileMarker;
        const float mx = 52.0f;
        t += "_add_journey_trial_node " + std::to_string(trial) + " " + std::to_string(marker) +
             " 0 " + num(mx) + " " + num(kGround) + " " + num(z) + "  0 0 " + num(z - kCameraBack) +
             "  " + num(mx - 10.0f) + " " + num(kGround + kNumberLift) + " " + num(z) + "  0 " +
             num(kMonkStop) + " " + num(z) + " " + std::to_string(kJourneyWalkSteps) + "\n";
        t += landscape_near(&s, k, z, k == water_node && k < 4);
        t += mini_map(&s, k, z);
    }
    t += "_journey_add_tile_z_offset " + num(kTileLength) + "\nend\n";
    if (group == 0) {
        t += "intro:\n";
        const int n = int(std::size(kIntroLines));
        for (int i = 0; i < n; ++i) {
            t += "_cmdscript_sleep " + std::to_string(i == 0 ? 120 : 60) + "\n";
            // Faded in and out (0x180), on screen for 200 ticks; the script waits in the window.
            t += "_attract_show_text 0.1 0.8 0.8 " + quoted(kIntroLines[i][lang]) + " 384 200\n";
        }
        t += "end\n";
    }
    return t;
}

} // namespace

std::string journey_map_script_source(const std::string& name) {
    for (int lang = 4; lang >= 0; --lang) {
        const size_t p = std::strlen(kPrefix[lang]);
        if (name.compare(0, p, kPrefix[lang]) != 0) continue;
        int n = 0;
        char tail = 0;
        const std::string rest = name.substr(p);
        if (rest.size() != std::strlen("journey_000.cmo") ||
            std::sscanf(rest.c_str(), "journey_%3d.cm%c", &n, &tail) != 2 || tail != 'o' ||
            rest[8] < '0' || rest[8] > '9' || rest[10] < '0' || rest[10] > '9')
            return "";
        if (n < 1 || n > kJourneyMapGroups) return "";
        return region_source(n - 1, lang);
    }
    return "";
}

} // namespace content
