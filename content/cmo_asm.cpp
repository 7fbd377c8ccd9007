/*
 * Turns the text form of a command script into its binary form and back. assemble reads the text
 * line by line, gathering code words, the bytes of block A and the strings of block B, and fills
 * in label references after the last line, so a jump or function may name a label defined further
 * down. disassemble walks the code once to find statement starts and jump targets, then a second
 * time to print it in the notation that assemble reads. Both take function names and argument
 * types from kSlots.
 */
#include "content/cmo_asm.h"

#include "platform/os/ByteCursor.h"

#include <bit>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

namespace cmo_asm {
namespace {

// `types` has one letter per argument, so its length is the argument count: i and a are integers,
// f a float, s the offset of a text in block B, t the index of a code word.
struct slot_def {
    const char* name;
    const char* types;
};
// A slot's number is its position in this array; the n of each SLOT line is dropped. The .def file
// must therefore list the slots in order without gaps for the two to agree.
constexpr slot_def kSlots[] = {
#define SLOT(n, name, types, ...) {#name, types},
#include "fight/script_functions.def"
#undef SLOT
};
constexpr std::uint32_t kNumSlots = std::uint32_t(std::size(kSlots));

// The reverse of kSlots, from name to number, built on the first call and kept.
const std::map<std::string, std::uint32_t>& slot_numbers() {
    static const std::map<std::string, std::uint32_t> m = [] {
        std::map<std::string, std::uint32_t> r;
        for (std::uint32_t i = 0; i < kNumSlots; ++i) r[kSlots[i].name] = i;
        return r;
    }();
    return m;
}

// Splits a line into words; a quoted text stays one word with its quotes and escapes.
bool split(const std::string& line, std::vector<std::string>* words, std::string* why) {
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        // A semicolon starts a comment only between words; within quotes it is part of the text.
        // The line `f "a;b",3 ; note` gives the words f, "a;b" and 3.
        if (c == ';') break;
        if (c == ' ' || c == '\t' || c == '\r' || c == ',') {
            ++i;
            continue;
        }
        std::size_t j = i;
        if (c == '"') {
            ++j;
            while (j < line.size() && line[j] != '"') j += line[j] == '\\' ? 2 : 1;
            if (j >= line.size()) {
                *why = "a text has no closing quote";
                return false;
            }
            // Steps past the closing quote so that the word keeps both quotes, by which unquote
            // recognises a text. The loop above jumps two characters at a backslash, so an escaped
            // quote does not end the text.
            ++j;
        } else {
            while (j < line.size() && !std::strchr(" \t\r,;", line[j])) ++j;
        }
        words->push_back(line.substr(i, j - i));
        i = j;
    }
    return true;
}

// Undoes quote. The result is appended to *out, so callers pass an empty string.
bool unquote(const std::string& w, std::string* out) {
    if (w.size() < 2 || w.front() != '"' || w.back() != '"') return false;
    for (std::size_t i = 1; i + 1 < w.size(); ++i) {
        char c = w[i];
        if (c == '\\' && i + 2 < w.size()) {
            const char e = w[++i];
            if (e == 'n') c = '\n';
            else if (e == 't') c = '\t';
            else if (e == 'x' && i + 2 < w.size()) {
                // Takes exactly two digits, so \x41B is the letter A followed by B.
                c = char(std::strtoul(w.substr(i + 1, 2).c_str(), nullptr, 16));
                i += 2;
            } else c = e;
        }
        // Texts in block B end at their first zero byte, so a zero inside one would cut it short
        // and shift every text counted after it.
        if (c == '\0') return false;
        *out += c;
    }
    return true;
}

std::string quote(const char* s) {
    std::string r = "\"";
    for (; *s; ++s) {
        // The unsigned copy keeps bytes from 0x80 up positive for the range test and the hex
        // print: 0xE9 becomes \xE9.
        const unsigned char c = static_cast<unsigned char>(*s);
        if (c == '"' || c == '\\') r += '\\', r += char(c);
        else if (c == '\n') r += "\\n";
        else if (c == '\t') r += "\\t";
        else if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            r += hex;
        } else r += char(c);
    }
    return r + "\"";
}

// Accepts hex up to 32 bits, and decimals from the lowest signed to the highest unsigned 32-bit
// value, so -1 and 4294967295 both give 0xFFFFFFFF. A leading zero alone does not mean octal: 010
// is ten.
bool parse_int(const std::string& w, std::uint32_t* out) {
    if (w.empty()) return false;
    char* end = nullptr;
    const bool hex = w.size() > 2 && w[0] == '0' && (w[1] == 'x' || w[1] == 'X');
    if (hex) {
        const unsigned long long v = std::strtoull(w.c_str() + 2, &end, 16);
        if (*end || v > 0xFFFFFFFFull) return false;
        *out = std::uint32_t(v);
        return true;
    }
    const long long v = std::strtoll(w.c_str(), &end, 10);
    if (*end || v < INT32_MIN || v > UINT32_MAX) return false;
    *out = std::uint32_t(v);
    return true;
}

// Gives the float's bit pattern, as the code stores it. The form f:0x7FC00000 sets the bits
// directly, for values such as NaNs whose decimal text would not bring back the same bits.
bool parse_float(const std::string& w, std::uint32_t* out) {
    if (w.rfind("f:", 0) == 0) return parse_int(w.substr(2), out);
    char* end = nullptr;
    const float v = std::strtof(w.c_str(), &end);
    if (w.empty() || *end) return false;
    *out = std::bit_cast<std::uint32_t>(v);
    return true;
}

// A jump argument naming a label: `word` is the index in `code` of the placeholder to fill in, and
// `line` is kept for the error message.
struct pending_target {
    std::size_t word;
    std::string label;
    int line;
};

} // namespace

// On failure *out is left untouched, since it is filled only after every check has passed; `error`
// may be null.
bool assemble(const std::string& text, std::vector<std::uint8_t>* out, std::string* error) {
    std::vector<std::uint32_t> code;
    std::vector<std::uint8_t> block_a;
    std::string block_b;
    std::map<std::string, std::uint32_t> texts; // text -> offset in B
    std::map<std::string, std::uint32_t> labels;
    std::vector<pending_target> targets;
    // Held back until the whole text is read, because the label may be defined further down.
    struct function_line {
        std::string label;
        std::uint32_t data;
        int line;
        std::uint32_t data_word = 0; // for a w:INDEX first word
    };
    std::vector<function_line> functions;
    // Returns false so that an error path can report and leave in one statement.
    auto fail = [&](int line, const std::string& why) {
        if (error) *error = "line " + std::to_string(line) + ": " + why;
        return false;
    };
    // Equal texts share one copy in block B. The first use appends the text with its terminator,
    // and later uses get the same offset.
    auto add_text = [&](const std::string& s) {
        auto it = texts.find(s);
        if (it != texts.end()) return it->second;
        const std::uint32_t at = std::uint32_t(block_b.size());
        block_b += s;
        block_b += '\0';
        texts.emplace(s, at);
        return at;
    };

    int line_no = 0;
    std::size_t start = 0;
    // The <= gives an empty text, or the end after a final newline, one more empty line, which
    // does nothing. At the end of the text start becomes size + 1 and the loop stops.
    while (start <= text.size()) {
        std::size_t stop = text.find('\n', start);
        if (stop == std::string::npos) stop = text.size();
        const std::string line = text.substr(start, stop - start);
        start = stop + 1;
        ++line_no;
        std::vector<std::string> w;
        std::string why;
        if (!split(line, &w, &why)) return fail(line_no, why);
        // Labels first; a line may hold a label and a statement.
        while (!w.empty() && w[0].size() > 1 && w[0].back() == ':') {
            // A label stands for the index of the next code word, not a byte offset. Several
            // labels may mark the same word.
            const std::string name = w[0].substr(0, w[0].size() - 1);
            if (!labels.emplace(name, std::uint32_t(code.size())).second)
                return fail(line_no, "label \"" + name + "\" is defined twice");
            w.erase(w.begin());
        }
        if (w.empty()) continue;
        const std::string& op = w[0];
        if (op == ".function") {
            std::uint32_t data = 0;
            if (w.size() < 3 || w.size() > 4 || (w.size() == 4 && !parse_int(w[3], &data)))
                return fail(line_no, ".function takes a name, a label and an optional data offset");
            // The third word is kept as written: a label to look up later, or w:INDEX, whose
            // number is parsed at once so that a bad one is reported on this line.
            functions.push_back({w[2], data, line_no});
            if (w[2].rfind("w:", 0) == 0 && !parse_int(w[2].substr(2), &functions.back().data_word))
                return fail(line_no, ".function: bad word index " + w[2]);
        } else if (op == ".a") {
            for (std::size_t i = 1; i < w.size(); ++i) {
                for (std::size_t j = 0; j < w[i].size(); j += 2) {
                    std::uint32_t byte = 0;
                    // Each word must have an even number of digits: 0A1B gives the bytes 0A and
                    // 1B, while 0A1 is refused.
                    if (w[i].size() % 2 || !parse_int("0x" + w[i].substr(j, 2), &byte))
                        return fail(line_no, ".a takes hex bytes");
                    block_a.push_back(std::uint8_t(byte));
                }
            }
        } else if (op == ".b") {
            for (std::size_t i = 1; i < w.size(); ++i) {
                std::string s;
                if (!unquote(w[i], &s)) return fail(line_no, ".b takes quoted texts");
                block_b += s;
                block_b += '\0';
                // The text starts its own length plus one before the block's end: "ab" put into an
                // empty block makes it 3 bytes long and starts at 3 - 2 - 1 = 0. Unlike add_text,
                // .b always appends, but emplace keeps the first offset of a repeated text, so
                // quoted arguments refer to the first copy.
                texts.emplace(s, std::uint32_t(block_b.size() - s.size() - 1));
            }
        } else if (op == ".word") {
            std::uint32_t v = 0;
            if (w.size() != 2 || !parse_int(w[1], &v)) return fail(line_no, ".word takes one word");
            code.push_back(v);
        } else if (op == "end") {
            if (w.size() != 1) return fail(line_no, "end takes no arguments");
            code.push_back(0x02000000u);
        } else {
            auto it = slot_numbers().find(op);
            if (it == slot_numbers().end()) return fail(line_no, "unknown function \"" + op + "\"");
            const std::uint32_t slot = it->second;
            const char* types = kSlots[slot].types;
            const std::size_t k = std::strlen(types);
            if (w.size() - 1 != k)
                return fail(line_no, op + " takes " + std::to_string(k) + " argument" +
                                         (k == 1 ? "" : "s") + " (" + (k ? types : "none") +
                                         "), not " + std::to_string(w.size() - 1));
            // A call's first word has 1 in the top byte, the argument count in the next and the
            // slot number in the low half: two arguments for slot 5 give 0x01020005. The arguments
            // follow, one word each.
            code.push_back(0x01000000u | std::uint32_t(k) << 16 | slot);
            for (std::size_t a = 0; a < k; ++a) {
                const std::string& arg = w[a + 1];
                std::uint32_t v = 0;
                bool ok = true;
                switch (types[a]) {
                case 'i':
                case 'a':
                    ok = parse_int(arg, &v);
                    break;
                case 'f':
                    ok = parse_float(arg, &v);
                    break;
                case 's': {
                    std::string s;
                    // b:OFFSET names a place in block B directly, which reaches later copies of a
                    // repeated text and offsets inside a text. It is not checked against the size
                    // of B.
                    if (arg.rfind("b:", 0) == 0) ok = parse_int(arg.substr(2), &v);
                    else if ((ok = unquote(arg, &s))) v = add_text(s);
                    break;
                }
                case 't':
                    // code.size() is the index this argument is about to take, since the
                    // placeholder zero in v is pushed after the switch.
                    if (arg.rfind("w:", 0) == 0) ok = parse_int(arg.substr(2), &v);
                    else targets.push_back({code.size(), arg, line_no});
                    break;
                }
                if (!ok)
                    return fail(line_no, op + ": argument " + std::to_string(a + 1) + " \"" + arg +
                                             "\" is not of type " + types[a]);
                code.push_back(v);
            }
        }
    }
    // Only now are all labels known, so forward jumps can be filled in.
    for (const pending_target& t : targets) {
        auto it = labels.find(t.label);
        if (it == labels.end()) return fail(t.line, "label \"" + t.label + "\" is not defined");
        code[t.word] = it->second;
    }
    // Two words per function, the data offset first and then the index of its first code word;
    // disassemble reads the pairs in the same order.
    std::vector<std::uint32_t> table;
    for (const function_line& f : functions) {
        table.push_back(f.data);
        if (f.label.rfind("w:", 0) == 0) {
            table.push_back(f.data_word);
            continue;
        }
        auto it = labels.find(f.label);
        if (it == labels.end()) return fail(f.line, "label \"" + f.label + "\" is not defined");
        table.push_back(it->second);
    }
    // A 16-byte header, the table, A, B and the code, with no padding between them. The header
    // gives the code size ahead of the sizes of A and B, although the code comes last.
    const std::size_t size = 16 + 4 * table.size() + block_a.size() + block_b.size() + 4 * code.size();
    out->assign(size, 0);
    os::ByteWriter wr(out->data(), out->size());
    wr.be32(std::uint32_t(functions.size()));
    wr.be32(std::uint32_t(4 * code.size()));
    wr.be32(std::uint32_t(block_a.size()));
    wr.be32(std::uint32_t(block_b.size()));
    for (std::uint32_t v : table) wr.be32(v);
    wr.bytes(block_a.data(), block_a.size());
    wr.bytes(block_b.data(), block_b.size());
    for (std::uint32_t v : code) wr.be32(v);
    return wr.ok();
}

bool disassemble(const std::vector<std::uint8_t>& file, std::string* out, std::string* error) {
    os::ByteReader r(file.data(), file.size());
    const std::uint32_t n = r.be32(), code_size = r.be32(), size_a = r.be32(), size_b = r.be32();
    // Added up in 64 bits, so a huge count cannot wrap round and pass the test: with n =
    // 0x20000000, 8 * n would be 0 in 32 bits. The table is allocated only after this test, which
    // keeps its size within that of the file.
    const std::uint64_t total = 16 + 8ull * n + size_a + size_b + code_size;
    if (!r.ok() || total > file.size() || code_size % 4) {
        if (error) *error = "the header's sizes do not fit the file";
        return false;
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> table(n);
    // Braces evaluate their items from left to right, so the data offset is read before the word
    // index.
    for (auto& e : table) e = {r.be32(), r.be32()};
    const std::uint8_t* a = file.data() + r.pos();
    const char* b = reinterpret_cast<const char*>(a + size_a);
    os::ByteReader code(a + size_a + size_b, code_size);
    std::vector<std::uint32_t> words(code_size / 4);
    for (std::uint32_t& v : words) v = code.be32();

    // B as its strings; a text argument at one of their starts prints as the text.
    std::set<std::uint32_t> text_starts;
    // With a zero as its last byte, every strlen inside block B stops within the block.
    bool b_whole = size_b == 0 || b[size_b - 1] == '\0';
    std::string result;
    char buf[64];
    std::set<std::uint32_t> targets;
    // Which words start calls whose count matches their slot.
    std::vector<int> call_at(words.size(), 0);
    std::vector<bool> starts(words.size() + 1, false); // a label can stand only at a statement
    // The steps here must match those of the printing loop below: a label is printed only where
    // that loop stops, and starts[] tells which indexes those are.
    for (std::size_t i = 0; i < words.size();) {
        starts[i] = true;
        const std::uint32_t w = words[i];
        const std::uint32_t k = (w >> 16) & 0xFF, slot = w & 0xFFFF;
        // A word counts as a call only if its count fits the slot's types and its last argument,
        // word i + k, lies inside the code. Anything else is printed as end or .word, which keeps
        // its bits.
        if (w >> 24 == 1 && slot < kNumSlots && std::strlen(kSlots[slot].types) == k &&
            i + k < words.size()) {
            call_at[i] = 1;
            for (std::uint32_t j = 0; j < k; ++j)
                if (kSlots[slot].types[j] == 't') targets.insert(words[i + 1 + j]);
            i += 1 + k;
        } else {
            ++i;
        }
    }
    result += "; command script: " + std::to_string(n) + " functions, " +
              std::to_string(words.size()) + " code words\n";
    // Functions are given by word index, not by label, so an index that falls inside a call or
    // outside the code still prints.
    for (std::uint32_t f = 0; f < n; ++f) {
        std::snprintf(buf, sizeof buf, ".function f%u w:%u %u\n", f, table[f].second, table[f].first);
        result += buf;
    }
    for (std::uint32_t i = 0; i < size_a; i += 16) {
        result += ".a ";
        for (std::uint32_t j = i; j < size_a && j < i + 16; ++j) {
            std::snprintf(buf, sizeof buf, "%02X", a[j]);
            result += buf;
        }
        result += '\n';
    }
    if (b_whole) {
        std::set<std::string> seen;
        for (std::uint32_t i = 0; i < size_b;) {
            // A repeated text would assemble to its first copy: later copies are named by offset.
            if (seen.insert(b + i).second) text_starts.insert(i);
            result += ".b " + quote(b + i) + '\n';
            // Steps over the text and its terminator. An empty text still advances by one byte,
            // and so gets its own .b line.
            i += std::uint32_t(std::strlen(b + i)) + 1;
        }
    } else {
        if (error) *error = "block B does not end with a terminator";
        return false;
    }
    for (std::size_t i = 0; i < words.size();) {
        // Only indexes used by some t argument get a label; function starts do not add any.
        if (targets.count(std::uint32_t(i))) {
            std::snprintf(buf, sizeof buf, "w%zu:\n", i);
            result += buf;
        }
        const std::uint32_t w = words[i];
        if (!call_at[i]) {
            if (w == 0x02000000u) result += "    end\n";
            else {
                std::snprintf(buf, sizeof buf, "    .word 0x%08X\n", w);
                result += buf;
            }
            ++i;
            continue;
        }
        const slot_def& s = kSlots[w & 0xFFFF];
        result += std::string("    ") + s.name;
        const std::size_t k = std::strlen(s.types);
        for (std::size_t j = 0; j < k; ++j) {
            const std::uint32_t v = words[i + 1 + j];
            switch (s.types[j]) {
            case 'i':
            case 'a':
                std::snprintf(buf, sizeof buf, " %" PRId32, std::int32_t(v));
                break;
            case 'f': {
                const float f = std::bit_cast<float>(v);
                char probe[32];
                // Nine significant digits are enough to bring back any 32-bit float. The value is
                // read back to confirm that, and NaNs and infinities, whose text contains an n,
                // are printed as raw bits.
                std::snprintf(probe, sizeof probe, "%.9g", double(f));
                if (f == f && std::bit_cast<std::uint32_t>(std::strtof(probe, nullptr)) == v &&
                    std::strchr(probe, 'n') == nullptr)
                    std::snprintf(buf, sizeof buf, " %s", probe);
                else std::snprintf(buf, sizeof buf, " f:0x%08X", v);
                break;
            }
            case 's':
                if (text_starts.count(v)) {
                    // Added straight to the result because a text can be longer than buf; buf is
                    // then emptied so that the shared append below adds nothing.
                    result += ' ' + quote(b + v);
                    buf[0] = '\0';
                } else std::snprintf(buf, sizeof buf, " b:%u", v);
                break;
            case 't':
                // A target inside a call or outside the code has no label line to refer to, so it
                // is printed by number as w:N instead of by the label wN.
                std::snprintf(buf, sizeof buf, v < words.size() && starts[v] ? " w%u" : " w:%u", v);
                break;
            }
            result += buf;
        }
        result += '\n';
        i += 1 + k;
    }
    *out = result;
    return true;
}

} // namespace cmo_asm
