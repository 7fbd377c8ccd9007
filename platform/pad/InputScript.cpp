/*
 * Converts script text to port states and back, and replays the parsed lines. parse_input_script
 * cuts the text into lines and words and has parse_line build a ScriptLine from each; ScriptPlayer
 * then walks such lines with a single cursor, which works because the parser refuses frames that
 * go backwards. format_script_line goes the other way and shares the button table with the parser,
 * so what it names can be read back.
 */
#include "platform/pad/InputScript.h"

#include <charconv>
#include <cstdio>

namespace pad {
namespace {

// One script name and its bit. Parsing and printing both use the table, so a name added there
// works in both directions.
struct ButtonName {
    const char* name;
    u16 bit;
};

// Written in this order by the recorder.
constexpr ButtonName kButtons[] = {
    {"LEFT", PAD_BUTTON_LEFT}, {"RIGHT", PAD_BUTTON_RIGHT}, {"DOWN", PAD_BUTTON_DOWN},
    {"UP", PAD_BUTTON_UP},     {"Z", PAD_TRIGGER_Z},        {"R", PAD_TRIGGER_R},
    {"L", PAD_TRIGGER_L},      {"A", PAD_BUTTON_A},         {"B", PAD_BUTTON_B},
    {"X", PAD_BUTTON_X},       {"Y", PAD_BUTTON_Y},         {"START", PAD_BUTTON_START},
    {"L2", PAD_BUTTON_L2},
};

// Folds ASCII letters by hand, so the result does not depend on the locale.
bool equal_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = char(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = char(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

// The whole token must be a number within [lo, hi].
bool parse_int(std::string_view tok, long long lo, long long hi, long long* out, int base = 10) {
    // Must come first: the sign check below reads the first character.
    if (tok.empty()) return false;
    long long v = 0;
    const char* first = tok.data();
    const char* last = tok.data() + tok.size();
    // from_chars takes a minus sign but no plus, so a decimal "+12" is read from the 1.
    if (base == 10 && *first == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, last, v, base);
    // Overflow shows up in ec, and trailing characters in ptr: "12x" stops at the x and is
    // refused. *out is written only on success.
    if (ec != std::errc() || ptr != last || v < lo || v > hi) return false;
    *out = v;
    return true;
}

// Tries '-', then a hex mask, then names joined by '+'. On failure *why is set and *out is left
// alone.
bool parse_buttons(std::string_view tok, u16* out, std::string* why) {
    if (tok == "-") {
        *out = 0;
        return true;
    }
    // A bare "0x" is too short for this branch and ends up refused as an unknown button name.
    if (tok.size() > 2 && tok[0] == '0' && (tok[1] == 'x' || tok[1] == 'X')) {
        long long v = 0;
        if (!parse_int(tok.substr(2), 0, 0xFFFF, &v, 16)) {
            *why = "bad button mask '" + std::string(tok) + "' (0x0000 to 0xFFFF)";
            return false;
        }
        *out = u16(v);
        return true;
    }
    u16 mask = 0;
    while (true) {
        const size_t plus = tok.find('+');
        // Without a further '+', plus is npos and substr takes the rest of the token. "A+" leaves
        // an empty last name, which matches no table entry and is refused.
        const std::string_view name = tok.substr(0, plus);
        bool found = false;
        for (const ButtonName& b : kButtons) {
            if (equal_nocase(name, b.name)) {
                // A name given twice sets the same bit again and does no harm.
                mask |= b.bit;
                found = true;
                break;
            }
        }
        if (!found) {
            *why = "unknown button '" + std::string(name) + "'";
            return false;
        }
        if (plus == std::string_view::npos) break;
        tok.remove_prefix(plus + 1);
    }
    *out = mask;
    return true;
}

// The words are views into the caller's text, which must outlive them.
std::vector<std::string_view> split_words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        // Trailing blanks leave start at the end of the line. Skipping that case means no word is
        // ever empty, which parse_line relies on.
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// Parses one non-empty line; *why names the fault.
bool parse_line(const std::vector<std::string_view>& w, ScriptLine* out, std::string* why) {
    if (w.size() < 3) {
        *why = "expected <frame> <port> <buttons>";
        return false;
    }
    long long v = 0;
    if (!parse_int(w[0], 0, 0xFFFFFFFFll, &v)) {
        *why = "bad frame '" + std::string(w[0]) + "'";
        return false;
    }
    out->frame = u32(v);
    if (!parse_int(w[1], 0, PAD_MAX_CONTROLLERS - 1, &v)) {
        *why = "bad port '" + std::string(w[1]) + "' (0 to 3)";
        return false;
    }
    out->port = int(v);
    PortState st;
    if (!parse_buttons(w[2], &st.status.buttons, why)) return false;

    size_t i = 3;
    std::vector<std::string_view> numbers;
    // Looks at the first character only, so "12x" counts as a number here and parse_int refuses it
    // later with a precise message. An option such as "err=-1" starts with a letter and ends the
    // run of numbers.
    auto numeric = [](std::string_view t) {
        return (t[0] >= '0' && t[0] <= '9') || t[0] == '-' || t[0] == '+';
    };
    while (i < w.size() && numeric(w[i])) {
        numbers.push_back(w[i++]);
    }
    // Triggers come only after all four stick values, so 5 numbers are refused, as are 1 to 3.
    if (numbers.size() != 0 && numbers.size() != 4 && numbers.size() != 6) {
        *why = "expected 4 stick values, optionally followed by 2 triggers, got " +
               std::to_string(numbers.size()) + " numbers";
        return false;
    }
    s8* sticks[4] = {&st.status.stick_x, &st.status.stick_y, &st.status.cstick_x,
                     &st.status.cstick_y};
    for (size_t k = 0; k < numbers.size(); ++k) {
        // Numbers 0 to 3 are stick axes in the order of the sticks array; 4 and 5 are the left and
        // right triggers.
        const bool trigger = k >= 4;
        if (!parse_int(numbers[k], trigger ? 0 : -128, trigger ? 255 : 127, &v)) {
            *why = "bad " + std::string(trigger ? "trigger" : "stick") + " value '" +
                   std::string(numbers[k]) + (trigger ? "' (0 to 255)" : "' (-128 to 127)");
            return false;
        }
        if (trigger) {
            (k == 4 ? st.status.trigger_l : st.status.trigger_r) = u8(v);
        } else {
            *sticks[k] = s8(v);
        }
    }
    // A second err= falls through to the "unexpected" branch, while a repeated nomotor just sets
    // its flag again.
    bool have_err = false;
    for (; i < w.size(); ++i) {
        if (w[i] == "nomotor") {
            st.no_motor = true;
        } else if (w[i].substr(0, 4) == "err=" && !have_err) {
            if (!parse_int(w[i].substr(4), -128, 127, &v)) {
                *why = "bad error byte '" + std::string(w[i]) + "' (err=-128 to err=127)";
                return false;
            }
            st.status.err = s8(v);
            have_err = true;
        } else {
            *why = "unexpected '" + std::string(w[i]) + "'";
            return false;
        }
    }
    // Normalises a copy and compares: a difference means the line gave values a port in error
    // cannot have. The line is refused rather than silently changed.
    if (st.status.err != PAD_ERR_NONE) {
        PortState plain = st;
        normalise_port(&plain);
        if (!same_status(plain.status, st.status)) {
            *why = "a port in error (err=" + std::to_string(st.status.err) +
                   ") reads no buttons, sticks or triggers";
            return false;
        }
        if (st.no_motor && st.status.err == PAD_ERR_NO_CONTROLLER) {
            *why = "nomotor on a port with no controller";
            return false;
        }
    }
    out->state = st;
    return true;
}

} // namespace

bool parse_input_script(std::string_view text, std::string_view name,
                        std::vector<ScriptLine>* lines, std::string* error) {
    // Cleared up front, so an empty text succeeds with no lines.
    lines->clear();
    int line_no = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        // Blank and comment lines count too, so the number in an error matches the file.
        ++line_no;
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // After a last line without a newline this lies one past the end, which ends the loop.
        pos = end + 1;
        if (const size_t hash = line.find('#'); hash != std::string_view::npos) {
            line = line.substr(0, hash);
        }
        // split_words does not treat '\r' as a blank, so on a CRLF file it would stick to the last
        // word.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::vector<std::string_view> words = split_words(line);
        if (words.empty()) continue;

        ScriptLine parsed;
        std::string why;
        if (parse_line(words, &parsed, &why)) {
            // Equal frames pass, since several ports may change in the same frame.
            if (!lines->empty() && parsed.frame < lines->back().frame) {
                why = "frame " + std::to_string(parsed.frame) + " comes after frame " +
                      std::to_string(lines->back().frame);
            } else {
                // Lines are in frame order, so those of the same frame sit together at the end and
                // the backward walk stops at the first older one. With duplicates refused, that is
                // at most one line per port.
                for (auto it = lines->rbegin(); it != lines->rend() && it->frame == parsed.frame;
                     ++it) {
                    if (it->port == parsed.port) {
                        why = "port " + std::to_string(parsed.port) + " given twice in frame " +
                              std::to_string(parsed.frame);
                        break;
                    }
                }
            }
        }
        // why doubles as the failure flag: parse_line fills it wherever it returns false, and the
        // checks above fill it for order and duplicates. A new failure path must set it too.
        if (!why.empty()) {
            if (error) *error = std::string(name) + ":" + std::to_string(line_no) + ": " + why;
            // No partly read script reaches the caller.
            lines->clear();
            return false;
        }
        lines->push_back(parsed);
    }
    return true;
}

std::string format_script_line(u32 frame, int port, const PortState& state) {
    const PADStatus& s = state.status;
    char buf[96];
    std::snprintf(buf, sizeof buf, "%u %d ", unsigned(frame), port);
    std::string out = buf;
    u16 known = 0;
    for (const ButtonName& b : kButtons) known |= b.bit;
    if (s.buttons == 0) {
        out += '-';
    } else if (s.buttons & ~known) {
        // One bit without a name puts the whole mask in hex, since names alone would lose it:
        // 0x0180 holds A and the unnamed 0x0080, so it is written as 0x0180.
        std::snprintf(buf, sizeof buf, "0x%04X", unsigned(s.buttons));
        out += buf;
    } else {
        bool first = true;
        // Table order, not bit order, decides the text: 0x1100 becomes A+START.
        for (const ButtonName& b : kButtons) {
            if (!(s.buttons & b.bit)) continue;
            if (!first) out += '+';
            out += b.name;
            first = false;
        }
    }
    // A port in error gets no numbers, as the parser refuses nonzero readings there. Either branch
    // refills buf, which is appended below.
    if (s.err == PAD_ERR_NONE) {
        std::snprintf(buf, sizeof buf, " %d %d %d %d %d %d", s.stick_x, s.stick_y, s.cstick_x,
                      s.cstick_y, s.trigger_l, s.trigger_r);
    } else {
        std::snprintf(buf, sizeof buf, " err=%d", s.err);
    }
    out += buf;
    if (state.no_motor) out += " nomotor";
    return out;
}

// Rewinds the cursor and drops the old port states, so nothing of an earlier script remains.
void ScriptPlayer::load(std::vector<ScriptLine> lines) {
    lines_ = std::move(lines);
    next_ = 0;
    for (PortState& p : ports_) p = empty_port();
}

// Skipped frames are caught up in order, and the last line for a port wins. With lines at frames
// 0, 10 and 11, a call for 10 applies two and leaves next_ at 2. After the last line the ports
// keep their state.
void ScriptPlayer::advance_to(u32 frame) {
    while (next_ < lines_.size() && lines_[next_].frame <= frame) {
        ports_[lines_[next_].port] = lines_[next_].state;
        ++next_;
    }
}

} // namespace pad
