// Makes and inspects the game's card file in a cards folder:
//   card_image --cards DIR [--slot a|b] create N     a card holding N (0..8) sample profiles
//   card_image --cards DIR [--slot a|b] dump
//   card_image --cards DIR [--slot a|b] rechecksum
//   card_image --cards DIR [--slot a|b] damage OFFSET   flip one byte of the data image
#include "content/card_image.h"
#include "platform/card/CARD.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
int usage() {
    std::fprintf(stderr, "usage: card_image --cards DIR [--slot a|b] "
                         "create N | dump | rechecksum | damage OFFSET\n");
    return 2;
}

bool number(const char* text, u32 max, u32* out) {
    char* end = nullptr;
    const unsigned long v = std::strtoul(text, &end, 0);
    if (!*text || *end || v > max) return false;
    *out = u32(v);
    return true;
}
} // namespace

int main(int argc, char** argv) {
    std::string cards;
    s32 chan = CARD_SLOT_A;
    std::vector<const char*> words;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--cards") && i + 1 < argc) {
            cards = argv[++i];
        } else if (!std::strcmp(argv[i], "--slot") && i + 1 < argc) {
            const std::string s = argv[++i];
            if (s != "a" && s != "b") return usage();
            chan = s == "a" ? CARD_SLOT_A : CARD_SLOT_B;
        } else {
            words.push_back(argv[i]);
        }
    }
    if (cards.empty() || words.empty()) return usage();
    const std::string command = words[0];
    std::string error;
    bool ok = false;
    u32 n = 0;
    if (command == "create" && words.size() == 2 && number(words[1], PROFILES_PER_CARD, &n)) {
        ok = content::write_card_image(cards, chan, content::sample_card_image(n), &error);
    } else if (command == "dump" && words.size() == 1) {
        mc_data_image image;
        bool checksum_ok = false;
        ok = content::read_card_image(cards, chan, &image, &checksum_ok, &error);
        if (ok) std::fputs(content::describe_card_image(image, checksum_ok).c_str(), stdout);
    } else if (command == "rechecksum" && words.size() == 1) {
        ok = content::rechecksum_card_image(cards, chan, &error);
    } else if (command == "damage" && words.size() == 2 && number(words[1], MC_IMAGE_BYTES - 1, &n)) {
        ok = content::damage_card_image(cards, chan, n, &error);
    } else {
        return usage();
    }
    if (!ok) {
        std::fprintf(stderr, "card_image: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
