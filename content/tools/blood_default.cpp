// Writes the game's built-in blood and sweat sets (effects/blood_default.inc), made by the blood
// art generator for fighter 0's body:
//   blood_default > effects/blood_default.inc
#include "content/blood_art.h"

#include <cstdio>

int main() {
    const std::string s = content::blood_default_source();
    std::fwrite(s.data(), 1, s.size(), stdout);
    return 0;
}
