// The cast's contact sheet: each of the 24 fighters loaded from the built-in disc, posed in its
// first style's stance by the animation process, lit by the fighter lights and drawn by the
// real renderer headless; then its head close up in the four facial-damage frames. With
// GAME_TEST_DUMP=<prefix> the tool writes <prefix>contact_sheet.tga (the 24 side by side, in
// fighter table order, eight a row) and <prefix>contact_faces.tga (a row of four faces per
// fighter, three fighters a row). The test holds every fighter lit and told apart.
#include "assets/qx_catalogue.h"
#include "assets/qx_fileinfo.h"
#include "assets/section.h"
#include "content/fighter_looks.h"
#include "content/manifest.h"
#include "platform/gx/GXFrame.h"
#include "platform/host/HostScreenshot.h"
#include "platform/kit3d/RpAtomic.h"
#include "platform/kit3d/RpClump.h"
#include "platform/kit3d/RpGeometry.h"
#include "platform/kit3d/RpMaterial.h"
#include "rig/anim_proc.h"
#include "rig/bone_hierarchy.h"
#include "rig/bones.h"
#include "rig/plyr_table.h"
#include "tests/kernel/MainFixture.h"
#include "tests/support/FighterLights.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr u8 kBg[3] = {20, 30, 90};
constexpr int kCellW = 150, kCellH = 250, kFace = 120;

struct sheet_state {
    s32 fighter = -1;   // the fighter on show
    bool ready = false; // posed and waiting for the tool's pictures
    bool done = false;
    qxobj* obj = nullptr;
    void* style[100] = {};
};
sheet_state g;

// The container's first style animation section (a hundred moves or more, the stance first).
std::string first_style_anims(const std::string& code) {
    for (const content::manifest_container& c : content::disc_manifest()) {
        if (c.name != code + ".ssf") continue;
        for (const content::manifest_member& m : c.members)
            if (m.kind == QX_KIND_ANIM_SECTION && m.recipe.anim_count >= 100) return m.name;
    }
    return "";
}

f32 p_contact_sheet_top() {
    maintest::make_lit_screen(kBg);
    fighterlights::light_screen_for_fighters();
    u32 count = 0;
    const content::fighter_look* looks = content::fighter_looks(&count);
    for (u32 i = 0; i < count; ++i) {
        const std::string code = looks[i].code;
        // The first costume's figure where the fighter table reads it.
        const plyr_costume& costume = plyr_table[i].costume[0];
        load_ssf(costume.model_section->home);
        load_section(2, costume.model_section);
        anim_table table = {g.style, 100};
        const std::string anims = first_style_anims(code);
        if (!anims.empty()) load_anim_section(qx_catalogue_find(anims.c_str()), &table);
        const section_table_entry& ste = section_slots[2].ste;
        qxobj* o = ste.processed ? load_model_from_slot(costume.model_artid, 0x1001, 2) : nullptr;
        qxpdata_anim* p = nullptr;
        if (o && g.style[0] && build_bones_tbl(o, human_face10_bones) &&
            create_qxproc_anim(PID_ANIM, p_animate, &p)) {
            o->light_mask = 0x10;
            o->ang = {0.0f, 3.14159265f, 0.0f}; // facing the camera
            o->motion_flags |= QXOBJ_POS_DIRTY | QXOBJ_ANG_DIRTY;
            insert_fgnd_qxobj(o);
            qxitem_set(&p->obj, &o->header);
            set_anim_script(p, static_cast<const qxa_hdr*>(g.style[0]), ANIM_MODE_LOOP);
            p->cur.rate = 0.0f;
            g.obj = o;
        }
        g.fighter = s32(i);
        g.ready = true;
        while (g.ready)
            qxproc_sleep(1.0f);
        if (g.obj) destroy_qxobj(g.obj);
        g.obj = nullptr;
        qxproc_sleep(1.0f);
        unload_section(2);
        reset_ani_data_space();
        for (void*& s : g.style)
            s = nullptr;
    }
    g.done = true;
    for (;;)
        qxproc_sleep(1.0f);
}

struct picture {
    int w = 0, h = 0;
    std::vector<u8> rgb;
    explicit picture(int width = 0, int height = 0)
        : w(width), h(height), rgb(size_t(width) * height * 3) {
        for (size_t i = 0; i < rgb.size(); i += 3)
            rgb[i] = kBg[0], rgb[i + 1] = kBg[1], rgb[i + 2] = kBg[2];
    }
    const u8* at(int x, int y) const { return &rgb[(size_t(y) * w + x) * 3]; }
    bool figure(int x, int y) const {
        const u8* p = at(x, y);
        return std::abs(p[0] - kBg[0]) > 3 || std::abs(p[1] - kBg[1]) > 3 ||
               std::abs(p[2] - kBg[2]) > 3;
    }
    // Copies the w x h window of `from` centred on (cx, cy) to (x, y).
    void paste(const picture& from, int cx, int cy, int ww, int hh, int x, int y) {
        for (int r = 0; r < hh; ++r)
            for (int c = 0; c < ww; ++c) {
                const int sx = cx - ww / 2 + c, sy = cy - hh / 2 + r;
                if (sx < 0 || sy < 0 || sx >= from.w || sy >= from.h) continue;
                std::copy_n(from.at(sx, sy), 3, &rgb[(size_t(y + r) * w + x + c) * 3]);
            }
    }
};

picture frame_now() {
    picture p;
    EXPECT_TRUE(gx_read_frame_rgb(&p.rgb, &p.w, &p.h));
    return p;
}

void write(const std::string& name, const picture& p) {
    if (const char* dump = std::getenv("GAME_TEST_DUMP"))
        host::write_tga_rgb(std::string(dump) + name + ".tga", p.w, p.h, p.rgb.data());
}

// What the sheet measures of one fighter's cell.
struct cell {
    std::string code;
    std::vector<bool> mask; // the silhouette
    int pixels = 0;
    f64 r = 0, g = 0, b = 0, luma = 0; // means over the figure
    f64 lit = 0;                       // mean of its brighter half
    f64 band[3][4] = {};               // sum of r, g, b and count: head and chest, hips, legs
};

cell measure(const picture& p, int x0, int y0, const std::string& code) {
    cell c;
    c.code = code;
    std::vector<f64> lumas;
    for (int y = y0; y < y0 + kCellH; ++y)
        for (int x = x0; x < x0 + kCellW; ++x) {
            const bool in = p.figure(x, y);
            c.mask.push_back(in);
            if (!in) continue;
            const u8* q = p.at(x, y);
            f64* band = c.band[std::min(2, (y - y0) * 3 / kCellH)];
            band[0] += q[0], band[1] += q[1], band[2] += q[2], band[3] += 1;
            ++c.pixels;
            c.r += q[0], c.g += q[1], c.b += q[2];
            lumas.push_back(0.299 * q[0] + 0.587 * q[1] + 0.114 * q[2]);
        }
    if (!c.pixels) return c;
    c.r /= c.pixels, c.g /= c.pixels, c.b /= c.pixels;
    c.luma = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
    std::sort(lumas.begin(), lumas.end());
    for (size_t i = lumas.size() / 2; i < lumas.size(); ++i)
        c.lit += lumas[i];
    c.lit /= f64(lumas.size() - lumas.size() / 2);
    return c;
}

class ContactSheet : public maintest::MainStartup {
  protected:
    void SetUp() override {
        MainStartup::SetUp();
        g = sheet_state{};
        ASSERT_EQ(start(), 1) << startup_output_;
    }
    void TearDown() override {
        if (g.obj) destroy_qxobj(g.obj);
        g.obj = nullptr;
        for (u32 slot = 0; slot < NUM_SECTION_SLOTS; ++slot)
            unload_section(slot);
        unload_current_ssf();
        reset_ani_data_space();
        destroy_qxptrs(ambient_light_list);
        ambient_light_list = nullptr;
        MainStartup::TearDown();
    }
};

// The head close up: the fighter moved so its head fills the view, the head's texture set to
// each frame of the face (the undamaged face, then the three damage pictures after the body).
void faces_of(qxobj* o, picture* sheet, int x, int y) {
    const section_table_entry& ste = section_slots[2].ste;
    RpAtomic* atomic = nullptr;
    RpClumpForAllAtomics(
        o->clump[0],
        [](RpAtomic* a, void* out) {
            *static_cast<RpAtomic**>(out) = a;
            return a;
        },
        &atomic);
    RpMaterial* head = atomic ? RpGeometryGetMaterial(RpAtomicGetGeometry(atomic), 0) : nullptr;
    const RwV3d stand = o->pos;
    o->pos = {0.0f, -1.66f, 1.1f};
    o->motion_flags |= QXOBJ_POS_DIRTY;
    for (u32 k = 0; k < 4 && head; ++k) {
        const u32 entry = k == 0 ? 3 : 4 + k;
        if (entry < ste.count && ste.directory[entry].texture)
            RpMaterialSetTexture(head, ste.directory[entry].texture->rwtexture);
        main_loop_pass();
        main_loop_pass();
        const picture f = frame_now();
        sheet->paste(f, f.w / 2, f.h / 2 + 30, kFace, kFace, x + int(k) * kFace, y);
    }
    if (head && ste.count > 3 && ste.directory[3].texture)
        RpMaterialSetTexture(head, ste.directory[3].texture->rwtexture);
    o->pos = stand;
    o->motion_flags |= QXOBJ_POS_DIRTY;
}

TEST_F(ContactSheet, TheCastStandsLitAndToldApart) {
    gamelogic_jump(0, p_contact_sheet_top);
    picture sheet(8 * kCellW, 3 * kCellH), faces(3 * 4 * kFace, 8 * kFace);
    std::vector<cell> cells;
    for (s32 pass = 0; pass < 24 * 400 && !g.done; ++pass) {
        main_loop_pass();
        if (!g.ready) continue;
        const s32 i = g.fighter;
        u32 count = 0;
        const std::string code = content::fighter_looks(&count)[i].code;
        if (!g.obj) {
            ADD_FAILURE() << code << ": the model, its bones or its stance did not load";
            g.ready = false;
            continue;
        }
        g.obj->pos = {0.0f, -0.86f, 4.0f};
        g.obj->motion_flags |= QXOBJ_POS_DIRTY;
        for (int k = 0; k < 3; ++k)
            main_loop_pass();
        const picture f = frame_now();
        const int x = (i % 8) * kCellW, y = (i / 8) * kCellH;
        sheet.paste(f, f.w / 2, f.h / 2 - 5, kCellW, kCellH, x, y);
        cells.push_back(measure(sheet, x, y, code));
        faces_of(g.obj, &faces, (i % 3) * 4 * kFace, (i / 3) * kFace);
        g.ready = false;
    }
    ASSERT_TRUE(g.done);
    write("contact_sheet", sheet);
    write("contact_faces", faces);
    ASSERT_EQ(cells.size(), 24u);
    for (const cell& c : cells) {
        std::printf(
            "%-16s %5d pixels  mean rgb %5.1f %5.1f %5.1f  brightness %5.1f, lit side %5.1f\n",
            c.code.c_str(), c.pixels, c.r, c.g, c.b, c.luma, c.lit);
        EXPECT_GT(c.pixels, 3000) << c.code;
        EXPECT_GT(c.lit, 60.0) << c.code << " is near-black on its lit side";
    }
    // Any two fighters differ in silhouette (a tenth of the smaller figure) or in the colour of
    // their upper body, hips or legs.
    for (size_t a = 0; a < cells.size(); ++a)
        for (size_t b = a + 1; b < cells.size(); ++b) {
            int differ = 0;
            for (size_t k = 0; k < cells[a].mask.size(); ++k)
                differ += cells[a].mask[k] != cells[b].mask[k];
            const bool shape = differ > std::min(cells[a].pixels, cells[b].pixels) / 10;
            bool colour = false;
            for (int k = 0; k < 3; ++k) {
                const f64* p = cells[a].band[k];
                const f64* q = cells[b].band[k];
                if (!p[3] || !q[3]) continue;
                f64 d = 0;
                for (int c = 0; c < 3; ++c)
                    d += (p[c] / p[3] - q[c] / q[3]) * (p[c] / p[3] - q[c] / q[3]);
                colour = colour || std::sqrt(d) > 24.0;
            }
            EXPECT_TRUE(shape || colour) << cells[a].code << " and " << cells[b].code;
        }
}

} // namespace
