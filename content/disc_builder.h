#pragma once
// Builds the disc from the manifest: every member's bytes, every container's layout, the
// container files on the host and the program's catalogue as C++ source.
#include "content/manifest.h"
#include "content/section_writer.h"

#include <memory>
#include <string>
#include <vector>

namespace content {

struct built_record {
    std::string name;
    u32 kind;
    std::string identifier; // the program's name of the record
    const manifest_container* home = nullptr;
    bytes data; // members only
    member_recipe recipe;
};

struct built_container {
    const manifest_container* manifest;
    const built_record* record;
    std::vector<const built_record*> members;
    container_layout layout;
};

struct built_disc {
    std::vector<std::unique_ptr<built_record>> records; // catalogue order
    std::vector<built_container> containers;
};

// The bytes of one member.
bytes build_member(const manifest_member& member);
// The font sheet the font table places at a section's entry, into t; t unchanged for none.
struct texture_desc;
void place_font(u32 section_id, u32 entry, texture_desc* t);

// Fails (with a message) when the manifest lists one name with different contents or kinds, or
// two records share a program identifier.
bool build_disc(const std::vector<manifest_container>& manifest, built_disc* out,
                std::string* error);

// "<disc>/artgc/<container>"; container files of earlier builds that the catalogue no longer
// lists are removed.
bool write_disc_files(const built_disc& disc, const std::string& disc_dir, std::string* error);

std::string catalogue_source(const built_disc& disc);

} // namespace content
