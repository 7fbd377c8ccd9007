#pragma once
// The quest map scripts "journey_001.cmo" to "journey_046.cmo" and their language variants
// ("spa_journey_001.cmo" ...), generated from the region table (content/journey_regions.def).
// Function 0 of group g builds the region of trials 5g + 1 to 5g + 5: its tile set, weather and
// name, the ground and road, five nodes along the road with their markers, numbers, camera and
// monk places, and the region's landscape pieces; group 1 also holds the introduction flight's
// subtitles in function 1.
#include <string>

namespace content {

inline constexpr int kJourneyMapGroups = 46;
// The map tiles' shared part ids: each "Journey<Region>.sec" model carries them all.
inline constexpr int kTileGround = 1;
inline constexpr int kTileRoad = 2;
inline constexpr int kTileWater = 3;
inline constexpr int kTileMarker = 10;     // a trial's marker
inline constexpr int kTileBigMarker = 11;  // the marker of a region's fifth trial
inline constexpr int kTileFirstPiece = 20; // landscape pieces 20 to 27
inline constexpr int kTilePieces = 8;
// Walk steps of every node and the road's length per group.
inline constexpr int kJourneyWalkSteps = 2;
// The mini-map pieces: parts of the map arena's model (content/arenas/journey.arena, model 1).
inline constexpr int kMiniPeak = 40;
inline constexpr int kMiniPeakSnow = 41;
inline constexpr int kMiniPagoda = 42;
inline constexpr int kMiniLantern = 43;

// The text of a map script by file name; "" for other names.
std::string journey_map_script_source(const std::string& name);

} // namespace content
