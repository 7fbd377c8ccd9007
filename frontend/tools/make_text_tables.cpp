// Turns the checked-in text tables (frontend/text_tables/*.txt) into the program's static tables:
//   make_text_tables DIR OUT.cpp
// Each data file holds one line per row id: the id, then the English, Spanish, German, French and
// Italian texts, tab-separated, in Latin-1; a six-column table may give a seventh field, its
// spare English text, where it differs from the English one. Lines starting with '#' are notes.
// A file is refused (with the line named) when its ids do not run 0..n-1, a field holds a code
// below 32 other than an escaped line feed, or a translation's printf conversions or button
// glyphs differ from the English row's.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct table_file {
    const char* name;
    int rows;
    bool spare; // six columns: the five languages and a spare English column
    const char* row_type;
    const char* size_name; // "" for none
};

const table_file kTables[] = {
    {"zol_string_table", 181, true, "lang_string_row", "zol_string_tbl_size"},
    {"wox_general_text", 64, false, "text_table_row", ""},
    {"gc_mc_msg_text", 113, false, "text_table_row", ""},
    {"oxu_string_table", 15, true, "lang_string_row", "oxu_string_table_size"},
    {"pselect_lang_tbl", 484, true, "lang_string_row", "pselect_lang_size"},
};

const char* const kLanguages[5] = {"English", "Spanish", "German", "French", "Italian"};

bool fail(const std::string& where, const std::string& why) {
    std::fprintf(stderr, "make_text_tables: %s: %s\n", where.c_str(), why.c_str());
    return false;
}

std::vector<std::string> split_tabs(const std::string& line) {
    std::vector<std::string> out(1);
    for (char c : line) {
        if (c == '\t') out.emplace_back();
        else out.back() += c;
    }
    return out;
}

bool unescape(const std::string& in, std::string* out, std::string* why) {
    out->clear();
    for (size_t i = 0; i < in.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(in[i]);
        if (c == '\\') {
            if (i + 1 < in.size() && in[i + 1] == 'n') *out += '\n';
            else if (i + 1 < in.size() && in[i + 1] == '\\') *out += '\\';
            else return *why = "a backslash must start \\n or \\\\", false;
            ++i;
        } else if (c < 32 || c == 127) {
            return *why = "control code " + std::to_string(c), false;
        } else {
            *out += char(c);
        }
    }
    return true;
}

// The printf conversions of a text in order ("%d", "%02.2d", "%%"), and its button glyphs.
std::string conversions(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        size_t j = i + 1;
        while (j < text.size() && std::string("-+ #0123456789.lhz").find(text[j]) != std::string::npos)
            ++j;
        out += text.substr(i, j + 1 - i) + ' ';
        i = j;
    }
    return out;
}

std::string glyphs(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c == '+' || c == '=' || c == '{') out += c;
    return out;
}

std::string literal(const std::string& text) {
    std::string out = "\"";
    char buf[8];
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') out += '\\', out += char(c);
        else if (c >= 32 && c < 127 && c != '?') out += char(c);
        else std::snprintf(buf, sizeof buf, "\\%03o", c), out += buf;
    }
    return out + "\"";
}

bool convert(const table_file& t, const std::string& dir, std::string* source) {
    const std::string path = dir + "/" + t.name + ".txt";
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(path, "cannot be read");
    std::vector<std::vector<std::string>> rows;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string where = path + ":" + std::to_string(number);
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f = split_tabs(line);
        const size_t most = t.spare ? 7 : 6;
        if (f.size() < 6 || f.size() > most)
            return fail(where, "expected the id and 5 texts" + std::string(t.spare ? " (and a spare)" : ""));
        if (f[0] != std::to_string(rows.size()))
            return fail(where, "row id " + f[0] + " where " + std::to_string(rows.size()) + " was due");
        std::vector<std::string> texts;
        for (size_t i = 1; i < f.size(); ++i) {
            std::string text, why;
            if (!unescape(f[i], &text, &why)) return fail(where, why);
            texts.push_back(text);
        }
        for (int lang = 1; lang < 5; ++lang) {
            if (conversions(texts[lang]) != conversions(texts[0]))
                return fail(where, std::string(kLanguages[lang]) + " printf conversions differ from English");
            if (glyphs(texts[lang]) != glyphs(texts[0]))
                return fail(where, std::string(kLanguages[lang]) + " button glyphs differ from English");
        }
        if (t.spare && texts.size() == 5) texts.push_back(texts[0]);
        rows.push_back(texts);
    }
    if (int(rows.size()) != t.rows)
        return fail(path, std::to_string(rows.size()) + " rows where " + std::to_string(t.rows) + " are due");

    std::ostringstream s;
    s << "const " << t.row_type << " " << t.name << "[" << t.rows << "] = {\n";
    for (const auto& r : rows) {
        s << "    {{";
        for (size_t i = 0; i < r.size(); ++i) s << (i ? ", " : "") << literal(r[i]);
        s << "}},\n";
    }
    s << "};\n";
    if (*t.size_name) s << "const s32 " << t.size_name << " = " << t.rows << ";\n";
    *source += s.str() + "\n";
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_text_tables DIR OUT.cpp\n");
        return 2;
    }
    std::string source =
        "// Generated from frontend/text_tables/*.txt by make_text_tables.\n"
        "#include \"frontend/pselect_bio.h\"\n"
        "#include \"frontend/text.h\"\n\n";
    for (const table_file& t : kTables)
        if (!convert(t, argv[1], &source)) return 1;
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << source;
    if (!out) return fail(argv[2], "cannot be written"), 1;
    return 0;
}
