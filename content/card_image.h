#pragma once
// Card folders for tests and by hand: the game's file "ZRVX" in a slot of a cards folder (the
// folder the game's --cards option names), made, read, re-checksummed or damaged through the
// card library, so the card's own records always hold together. Not for use while the game has
// the card mounted.
#include "persist/memcard.h"

#include <string>

namespace content {

// The default settings and the first `profiles` (0..8) of eight sample profiles, each with its
// own name, code, icon, identifier and progress; the checksum set.
mc_data_image sample_card_image(u32 profiles);

// The slot's card (formatted first when the slot folder holds no card) gets "ZRVX" holding the
// image as the game writes it: comments, the card icon, the image at 2112, zero fill, and the
// file status the game keeps. The image is written as given (its checksum is not recomputed).
bool write_card_image(const std::string& cards_dir, s32 chan, const mc_data_image& image,
                      std::string* error);
// The image of the slot's "ZRVX"; *checksum_ok tells whether its stored checksum holds.
bool read_card_image(const std::string& cards_dir, s32 chan, mc_data_image* image,
                     bool* checksum_ok, std::string* error);
// Recomputes the stored checksum of the slot's file.
bool rechecksum_card_image(const std::string& cards_dir, s32 chan, std::string* error);
// Flips every bit of byte `offset` (0..4115) of the data image, leaving its checksum as it was.
bool damage_card_image(const std::string& cards_dir, s32 chan, u32 offset, std::string* error);

// A readable account of an image: the settings, then each slot.
std::string describe_card_image(const mc_data_image& image, bool checksum_ok);

} // namespace content
