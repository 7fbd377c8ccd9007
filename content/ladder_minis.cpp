// The miniatures keep their arena's light, textures, floor and standing pieces (statues, columns,
// blocks, torches), scaled so that the floor fills a plinth of one size; walls, ceilings and
// skies are left off so that the carousel's camera sees in. Each stands at the back edge of the
// turning backdrop's plaza, its portrait board raised behind the floor.
#include "content/ladder_minis.h"

#include "content/arena_models.h"
#include "content/disc_builder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

namespace content {

namespace {

struct mini_row {
    u32 number;          // ladder_N
    const char* arena;   // its description
    u32 portrait;        // the portrait board's part
    std::vector<u32> flowing; // parts the screen scrolls or biases
    std::vector<u32> swaying; // parts the screen sways
};

const std::vector<mini_row>& minis() {
    static const std::vector<mini_row> rows = {
        {1, "acidbath", 12, {14, 11}, {}},
        {2, "holmvarpalace", 58, {53}, {}},
        {3, "LostTomb", 202, {204, 203}, {}},
        {4, "yrvan_palace", 162, {161, 163}, {}},
        {5, "icepalace", 82, {83, 84, 85, 81, 80}, {}},
        {6, "drum_arena", 41, {44, 42}, {}},
        {7, "temple", 102, {100}, {}},
        {8, "lavashrine", 98, {92, 91, 97}, {}},
        {9, "canvastraining", 135, {133}, {}},
        {10, "cruins", 72, {73, 70, 71}, {}},
        {11, "dragonfly", 153, {151, 150}, {}},
        {12, "sb_center", 188, {186, 185}, {182}},
        {13, "portal", 26, {21, 22, 23, 24, 27}, {25}},
        {14, "Ship", 199, {196}, {}},
        {15, "fortress", 61, {68, 67}, {}},
        {16, "uzgrathlair", 31, {33, 34}, {}},
        {17, "yrvanentrance", 162, {}, {}},
    };
    return rows;
}

constexpr f32 kPlinthRadius = 40.0f;
constexpr f32 kPlinthHeight = 9.0f;
// The carousel is a wheel turning about the models' z axis; each miniature stands on its rim.
constexpr f32 kCarouselRadius = 800.0f;

std::string num(f32 v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.4g", double(v));
    return b;
}

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> w;
    std::istringstream in(line.substr(0, line.find('#')));
    for (std::string s; in >> s;) w.push_back(s);
    return w;
}

// The floor radius of a description (its largest floor circle or polygon reach), 0 when none.
f32 floor_radius(const std::vector<std::vector<std::string>>& lines) {
    f32 r = 0.0f;
    for (const auto& w : lines) {
        if (w.size() >= 3 && w[0] == "floor" && w[1] == "circle") r = std::max(r, std::stof(w[2]));
        if (w.size() >= 6 && w[0] == "floor" && w[1] == "poly")
            for (size_t i = 4; i + 1 < w.size(); i += 2) r = std::max(r, std::hypot(std::stof(w[i]), std::stof(w[i + 1])));
    }
    return r;
}

// Scales the numeric words [from, from + n) of w by k; y values (every second of three) are
// raised by the plinth.
void scale(std::vector<std::string>& w, size_t from, size_t n, f32 k) {
    for (size_t i = from; i < from + n && i < w.size(); ++i) w[i] = num(std::stof(w[i]) * k);
}

std::string join(const std::vector<std::string>& w) {
    std::string s;
    for (const std::string& x : w) s += (s.empty() ? "" : " ") + x;
    return s + "\n";
}

} // namespace

bool ladder_mini_description(const std::string& section_base, std::string* text, std::string* error) {
    const mini_row* row = nullptr;
    for (const mini_row& r : minis())
        if ("ladder_" + std::to_string(r.number) == section_base) row = &r;
    if (!row) {
        *error = section_base + ": no such miniature";
        return false;
    }
    std::ifstream f(std::string(CONTENT_ARENA_DIR) + "/" + row->arena + ".arena");
    if (!f) {
        *error = std::string("cannot read the arena ") + row->arena;
        return false;
    }
    std::vector<std::vector<std::string>> lines;
    for (std::string line; std::getline(f, line);) {
        auto w = words(line);
        if (!w.empty()) lines.push_back(std::move(w));
    }
    const f32 radius = floor_radius(lines);
    const f32 k = radius > 0.0f ? kPlinthRadius / radius : 4.0f;
    std::string out = "# The ladder screen's miniature of " + std::string(row->arena) + ".\n";
    out += "texture plinth flagstone 96 90 84 44 40 38\n";
    out += "texture board=mug_black metal 40 36 34 16 14 14\n";
    out += "texture deco water 120 170 220 40 70 120\n";
    bool has_ambient = false;
    std::string shapes;
    for (auto w : lines) {
        const std::string& kw = w[0];
        if (kw == "ambient") {
            has_ambient = true;
            out += join(w);
        } else if (kw == "texture") {
            out += join(w);
        } else if (kw == "lamp" && w.size() >= 5) {
            scale(w, 1, 4, k);
            w[2] = num(std::stof(w[2]) + kPlinthHeight);
            out += join(w);
        } else if (kw == "floor" && w.size() >= 5 && w[1] == "circle") {
            shapes += "floor circle " + num(std::stof(w[2]) * k) + " " + w[3] + " " + w[4] + "\n";
        } else if (kw == "floor" && w.size() >= 6 && w[1] == "poly") {
            scale(w, 4, w.size() - 4, k);
            shapes += join(w);
        } else if ((kw == "pillar" || kw == "spire" || kw == "statue") && w.size() >= 7) {
            w[1] = "0";
            scale(w, 2, 4, k);
            shapes += join(w);
        } else if (kw == "box" && w.size() >= 9) {
            // Blocks wider than the floor are walls or ceilings.
            if (std::max(std::stof(w[5]), std::stof(w[7])) > radius * 0.9f) continue;
            w[1] = "0";
            scale(w, 2, 6, k);
            shapes += join(w);
        } else if (kw == "wheel" && w.size() >= 8) {
            w[1] = "0";
            scale(w, 2, 5, k);
            shapes += join(w);
        } else if (kw == "torch" && w.size() >= 6) {
            scale(w, 1, 3, k);
            w.resize(6);
            shapes += join(w);
        } else if (kw == "flame" && w.size() >= 7) {
            w[1] = "0";
            scale(w, 2, 4, k);
            shapes += join(w);
        }
    }
    if (!has_ambient) out += "ambient 0.6 0.6 0.6\n";
    // The plinth: a stone drum with a lip, the arena on top of it.
    out += "model 0\nlift " + num(kCarouselRadius) + "\n";
    out += "pillar 0 0 0 " + num(kPlinthRadius * 1.1f) + " " + num(kPlinthHeight) + " plinth\n";
    out += "lift " + num(kCarouselRadius + kPlinthHeight) + "\n";
    out += "pillar 0 0 0 " + num(kPlinthRadius * 1.16f) + " 0.8 plinth\n";
    out += "lift " + num(kCarouselRadius + kPlinthHeight + 0.8f) + "\n";
    out += shapes;
    // The portrait board at the back edge, facing the camera.
    const f32 bz = -kPlinthRadius * 0.85f;
    out += "box " + std::to_string(row->portrait) + " 0 " + num(kPlinthRadius * 0.55f) + " " + num(bz) +
           " " + num(kPlinthRadius * 0.34f) + " " + num(kPlinthRadius * 0.42f) + " 1.5 board\n";
    // The parts the screen scrolls: banners and pools round the rim.
    for (size_t i = 0; i < row->flowing.size(); ++i) {
        const f32 a = 0.6f + f32(i) * 1.1f;
        const f32 x = std::cos(a) * kPlinthRadius * 0.95f, z = std::sin(a) * kPlinthRadius * 0.95f;
        out += "box " + std::to_string(row->flowing[i]) + " " + num(x) + " " + num(kPlinthRadius * 0.12f) +
               " " + num(z) + " 6 " + num(kPlinthRadius * 0.12f) + " 6 deco\n";
    }
    for (u32 part : row->swaying) {
        const f32 y = kPlinthRadius * 0.5f;
        out += "box " + std::to_string(part) + " 0 " + num(y) + " " + num(kPlinthRadius * 0.4f) + " 10 3 10 deco\n";
        out += "hinge " + std::to_string(part) + " 0 " + num(y + 3) + " " + num(kPlinthRadius * 0.4f) + "\n";
    }
    *text = out;
    return true;
}

bytes ladder_mini_section(const manifest_member& m) {
    std::string text, error;
    arena_art art;
    const std::string base = m.name.substr(0, m.name.rfind('.'));
    if (!ladder_mini_description(base, &text, &error) ||
        !build_arena_art_from_text(text, base, 0, &art, &error)) {
        std::fprintf(stderr, "%s: %s\n", m.name.c_str(), error.c_str());
        return {};
    }
    std::vector<section_entry> e;
    for (auto& [entry, s] : art.entries)
        if (entry == 0) e.push_back(std::move(s));
    for (const texture_desc& t : art.textures) e.push_back(texture_entry(t));
    return write_section(m.recipe.section_id, e);
}

} // namespace content
