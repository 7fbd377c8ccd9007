// Generates the built-in disc and the program's catalogue from the manifest:
//   make_disc --disc DIR --catalogue FILE [--fonts FILE]
#include "content/disc_builder.h"
#include "content/font_sheets.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    std::string disc_dir, catalogue, fonts;
    // Arguments are taken in name and value pairs. A last name without a value ends the loop
    // unread, and an unknown name is skipped together with its value.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--disc")) disc_dir = argv[i + 1];
        else if (!std::strcmp(argv[i], "--catalogue")) catalogue = argv[i + 1];
        else if (!std::strcmp(argv[i], "--fonts")) fonts = argv[i + 1];
    }
    if (disc_dir.empty() || catalogue.empty()) {
        std::fprintf(stderr, "usage: make_disc --disc DIR --catalogue FILE\n");
        return 2;
    }
    content::built_disc disc;
    std::string error;
    // An empty list means the sheets failed, with the reason in the error string. Testing this
    // first stops the run before any file is written.
    if (content::font_sheets(&error).empty()) {
        std::fprintf(stderr, "make_disc: %s\n", error.c_str());
        return 1;
    }
    // The files are written only when the build succeeded, and whichever step fails leaves its
    // message in the same string.
    if (!content::build_disc(content::disc_manifest(), &disc, &error) ||
        !content::write_disc_files(disc, disc_dir, &error)) {
        std::fprintf(stderr, "make_disc: %s\n", error.c_str());
        return 1;
    }
    const std::string source = content::catalogue_source(disc);
    std::ofstream out(catalogue, std::ios::binary | std::ios::trunc);
    out << source;
    // This also catches a catalogue that could not be opened, since output to a failed stream does
    // nothing and leaves it failed.
    if (!out) {
        std::fprintf(stderr, "make_disc: cannot write %s\n", catalogue.c_str());
        return 1;
    }
    if (!fonts.empty()) {
        std::ofstream f(fonts, std::ios::binary | std::ios::trunc);
        f << content::font_metrics_source(content::font_sheets());
        if (!f) {
            std::fprintf(stderr, "make_disc: cannot write %s\n", fonts.c_str());
            return 1;
        }
    }
    return 0;
}
