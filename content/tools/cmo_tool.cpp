// The command-script tool: assembles a script's text into a ".cmo" file, or disassembles one.
//   cmo_tool asm SCRIPT.txt OUT.cmo
//   cmo_tool dis FILE.cmo [OUT.txt]
#include "content/cmo_asm.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Binary mode keeps the bytes as they are, which a ".cmo" file needs. When the file does not open,
// the caller's string is left untouched.
bool read_file(const char* path, std::string* out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    out->assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

// A failed open leaves the stream in its failed state and the write then does nothing, so the
// single test at the end covers the open as well.
bool write_file(const char* path, const void* data, std::size_t n) {
    std::ofstream f(path, std::ios::binary);
    f.write(static_cast<const char*>(data), std::streamsize(n));
    return bool(f);
}

int usage() {
    std::fprintf(stderr, "usage: cmo_tool asm SCRIPT.txt OUT.cmo\n       cmo_tool dis FILE.cmo [OUT.txt]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    std::string input;
    // Both commands take their input as the second argument, so it is read before the command word
    // is looked at; an unknown command with an unreadable file therefore exits 1, not with the
    // usage text.
    if (!read_file(argv[2], &input)) {
        std::fprintf(stderr, "cmo_tool: cannot read %s\n", argv[2]);
        return 1;
    }
    std::string error;
    if (std::strcmp(argv[1], "asm") == 0 && argc == 4) {
        std::vector<std::uint8_t> out;
        if (!cmo_asm::assemble(input, &out, &error)) {
            // Relies on the assembler's messages starting with the five characters "line ", which
            // the offset skips.
            std::fprintf(stderr, "%s:%s\n", argv[2], error.c_str() + 5); // "line N: ..." -> "path:N: ..."
            return 1;
        }
        if (!write_file(argv[3], out.data(), out.size())) {
            std::fprintf(stderr, "cmo_tool: cannot write %s\n", argv[3]);
            return 1;
        }
        return 0;
    }
    if (std::strcmp(argv[1], "dis") == 0 && (argc == 3 || argc == 4)) {
        std::string text;
        if (!cmo_asm::disassemble(std::vector<std::uint8_t>(input.begin(), input.end()), &text, &error)) {
            std::fprintf(stderr, "cmo_tool: %s: %s\n", argv[2], error.c_str());
            return 1;
        }
        // The text may go to standard output, which is why messages go to standard error.
        if (argc == 3) std::fputs(text.c_str(), stdout);
        else if (!write_file(argv[3], text.data(), text.size())) return 1;
        return 0;
    }
    return usage();
}
