#pragma once
// Golden pictures under the source tree: GAME_WRITE_GOLDEN=1 writes the picture as the new golden.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The largest difference of a byte from the golden file (a path below the source tree), or -1
// when the golden is missing or of another size.
template <class Byte>
int golden_worst_difference(const std::string& relative, const std::vector<Byte>& px) {
    const std::string path = std::string(GAME_SOURCE_DIR) + "/" + relative;
    if (std::getenv("GAME_WRITE_GOLDEN"))
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(px.data()), std::streamsize(px.size()));
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> golden{std::istreambuf_iterator<char>(in), {}};
    if (golden.size() != px.size()) return -1;
    int worst = 0;
    for (size_t i = 0; i < px.size(); ++i)
        worst = std::max(worst, std::abs(int(px[i]) - int(static_cast<unsigned char>(golden[i]))));
    return worst;
}
