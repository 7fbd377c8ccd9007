/*
 * Looks up which face texture a fighter's model section uses, and builds the extra section entries
 * that show that face taking damage. The lookup turns a section id into a texture name. That name
 * then prefixes the three damage textures, each painted from the same undamaged head picture, and
 * an animated-texture block is appended after them. The entries go onto a list the caller owns,
 * and nothing is kept between calls.
 */
#include "content/fighter_faces.h"

#include "content/fighter_body.h"
#include "content/fighter_textures.h"

namespace content {

namespace {

struct face_row {
    u32 section_id;
    // Points at a string literal, so the table owns no memory; the lookup copies it into a
    // std::string.
    const char* face;
};

// The fighter table's face texture per model section (costume or variant).
const face_row kFaces[] = {
    {0x807E, "vz_face"},
    {0x807F, "alt_face"},
    {0x8080, "vz_face"},
    {0x8081, "alt_face"},
    {0x8083, "HX_FACE"},
    {0x8084, "HX_FACE"},
    {0x8085, "HX_FACE"},
    {0x8086, "HX_FACE"},
    {0x8088, "YrvanKazdelTexture3"},
    {0x8089, "AltYKface"},
    {0x808A, "YrvanKazdelFace"},
    {0x808B, "APAltYKface"},
    {0x808E, "zp_face"},
    {0x808D, "ZP_FACE"},
    {0x8090, "zp_face"},
    {0x808F, "zp_face"},
    {0x8092, "wg_face"},
    {0x8093, "wgface_256"},
    {0x8094, "APWG_face"},
    {0x8095, "APALTWG_face"},
    {0x8097, "HI-FACE"},
    {0x8098, "blindALT_face"},
    {0x8099, "HI-FACE"},
    {0x809A, "blindALT_face"},
    {0x809C, "pelskor_head"},
    {0x809E, "alt_pelskor_face"},
    {0x809D, "ap_pelskor_head"},
    {0x809F, "alt_pelskor_face"},
    {0x80A1, "TN_HEAD2"},
    {0x80A2, "ALTTN_HEAD2"},
    {0x80A3, "APTN_HEAD2"},
    {0x80A4, "APALTTN_HEAD2"},
    {0x80A8, "IH_FACE"},
    {0x80A9, "IH_FACE"},
    {0x80AA, "IH_FACE"},
    {0x80AB, "IH_FACE"},
    {0x80AD, "ok_bruise"},
    {0x80AE, "ok_bruise"},
    {0x80AF, "ok_bruise"},
    {0x80B0, "ok_bruise"},
    {0x80CB, "ZV_face"},
    {0x80CC, "ALTZV_face"},
    {0x80CD, "APZV_face"},
    {0x80CE, "APALTZV_face"},
    {0x80B2, "DVHEAD"},
    {0x80B3, "DVHEAD"},
    {0x80B4, "DVHEAD"},
    {0x80B5, "DVHEAD"},
    {0x80B7, "GZ_FACE"},
    {0x80B8, "GZ_FACE"},
    {0x80B9, "GZ_FACE"},
    {0x80BA, "GZ_FACE"},
    {0x80BC, "FZ_face"},
    {0x80BD, "FZ_face"},
    {0x80BE, "FZ_face"},
    {0x80BF, "FZ_face"},
    {0x80C2, "HI-FACE"},
    {0x80C1, "HI-FACE"},
    {0x80C4, "HI-FACE"},
    {0x80C3, "HI-FACE"},
    {0x80DF, "face"},
    {0x80E0, "face"},
    {0x80E1, "ap_face"},
    {0x80E2, "ap_face"},
    {0x80D5, "vamp_damage"},
    {0x80D6, "alt_vamp_damage"},
    {0x80D7, "vamp_damage"},
    {0x80D8, "alt_vamp_damage"},
    {0x80C6, "KSFACE"},
    {0x80C7, "KSFACE"},
    {0x80C8, "KSFACE"},
    {0x80C9, "KSFACE"},
    {0x80DA, "VK_HEAD"},
    {0x80DB, "altVK_face"},
    {0x80DC, "VK_HEAD"},
    {0x80DD, "altVK_face"},
    {0x80D0, "TVN_head"},
    {0x80D1, "AltTVN_head"},
    {0x80D2, "APTVN_head"},
    {0x80D3, "APAltTVN_head"},
    {0x80E4, "vrego_face"},
    {0x80E5, "alt_vrego_face"},
    {0x80E6, "vrego_face"},
    {0x80E7, "alt_vrego_face"},
    {0x80EB, "wedrix_face"},
    {0x80EC, "wedrix_face"},
};

} // namespace

std::string fighter_face_texture(u32 section_id) {
    // The rows are not in id order (0x808E comes before 0x808D), so this has to be a linear scan
    // rather than a binary search.
    for (const face_row& r : kFaces)
        if (r.section_id == section_id) return r.face;
    // An empty name is the signal for no facial damage, so test for it before using the result as
    // a prefix.
    return "";
}

void add_face_damage_entries(const std::string& face, const std::vector<u8>& head,
                             u32 first_texture, std::vector<section_entry>* entries) {
    // Bruised, then cut, then swollen.
    for (u32 i = 0; i < 3; ++i) {
        texture_desc t;
        // The suffix counts from 1 while i counts from 0: "vz_face" gives "vz_face_dmg1" to
        // "vz_face_dmg3".
        t.name = face + "_dmg" + std::to_string(i + 1);
        t.width = t.height = t.original_width = t.original_height = kHeadTextureSize;
        // Each level starts again from the undamaged head, not from the previous picture. The head
        // must hold 64 x 64 x 4 = 16384 bytes to match the size set above.
        t.rgba = damage_fighter_head(head, i + 1);
        entries->push_back(texture_entry(t));
    }
    // The three pictures are referred to by index, so first_texture must be the index that "_dmg1"
    // gets in the section: with 2, the frames are textures 2, 3 and 4.
    entries->push_back(anim_texture_entry(3, first_texture, false));
}

} // namespace content
