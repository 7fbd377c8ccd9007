#include "content/hall_camera.h"

#include <array>
#include <cmath>

namespace content {

namespace {

// Where the camera stands in mode select and how it is turned (pitch, yaw).
constexpr std::array<f32, 3> kStart = {1.46f, 1.81f, 14.83f};
constexpr f32 kStartYaw = 3.62f;
constexpr f32 kPi = 3.14159265f;

struct waypoint {
    u16 frame;
    std::array<f32, 3> at; // in the hall
    f32 yaw;               // the camera's facing in the hall
    f32 pitch;             // positive looks down
};

// The rig stands turned like the camera, so the root's path is given in its own axes.
std::array<f32, 4> local_position(const std::array<f32, 3>& w) {
    const f32 dx = w[0] - kStart[0], dy = w[1] - kStart[1], dz = w[2] - kStart[2];
    const f32 s = std::sin(kStartYaw), c = std::cos(kStartYaw);
    return {dx * c - dz * s, dy, dx * s + dz * c, 0.0f};
}

// The root's turn: the camera's matrix is a base facing down the hall (yaw pi) times it.
std::array<f32, 4> root_rotation(f32 yaw, f32 pitch) {
    const f32 y = (yaw - kPi) * 0.5f, p = pitch * 0.5f;
    // Yaw about y, then pitch about x: q = qy * qx.
    const f32 cy = std::cos(y), sy = std::sin(y), cp = std::cos(p), sp = std::sin(p);
    return {cy * sp, sy * cp, -sy * sp, cy * cp};
}

const std::vector<waypoint>& flight(u32 n) {
    static const std::vector<waypoint> flights[HALL_CAMERA_FLIGHTS] = {
        // Through the trap door: over the opening, then down the shaft.
        {{0, kStart, kStartYaw, 0.03f},
         {50, {0.6f, 1.7f, 12.5f}, 3.3f, 0.3f},
         {100, {0.0f, 1.5f, 10.2f}, kPi, 1.1f},
         {130, {0.0f, 0.2f, 9.0f}, kPi, 1.45f},
         {160, {0.0f, -2.2f, 9.0f}, kPi, 1.5f}},
        // Down the hall and through the wheel's doorway.
        {{0, kStart, kStartYaw, 0.03f},
         {40, {1.5f, 1.5f, 9.0f}, kPi, 0.05f},
         {90, {1.5f, 1.15f, 2.5f}, kPi, 0.0f},
         {120, {1.5f, 1.1f, -3.5f}, kPi, 0.0f}},
        // A look toward the double doors while they open, then through them.
        {{0, kStart, kStartYaw, 0.03f},
         {100, {0.8f, 1.75f, 12.0f}, 4.3f, 0.05f},
         {170, {-1.5f, 1.4f, 7.6f}, 1.5f * kPi, 0.02f},
         {220, {-3.9f, 1.3f, 6.8f}, 1.5f * kPi, 0.0f},
         {260, {-7.0f, 1.2f, 6.8f}, 1.5f * kPi, 0.0f}},
    };
    return flights[n < HALL_CAMERA_FLIGHTS ? n : 0];
}

} // namespace

model_desc hall_camera_rig() {
    model_desc m;
    m.frames.resize(2);
    m.frames[1].parent = 0;
    m.frames[1].node_id = 1;
    m.frames[1].nodes = {{1, 1}};
    m.frames[1].hierarchy_flags = 0x4000;
    // A speck on the root bone: the rig is carried, never seen.
    model_geometry g;
    g.positions = {{0, 0, 0}, {0.001f, 0, 0}, {0, 0.001f, 0}};
    g.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    g.uvs = {{0, 0}, {1, 0}, {0, 1}};
    g.triangles = {{0, 1, 2, 0}};
    model_material mat;
    mat.a = 0;
    mat.word = 1;
    g.materials = {mat};
    g.skin.indices.assign(3, {0, 0, 0, 0});
    g.skin.weights.assign(3, {1, 0, 0, 0});
    g.skin.skin_to_bone.push_back({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    m.geometries.push_back(std::move(g));
    m.atomics.push_back({1, 0, 0x05, 0});
    return m;
}

void place_hall_camera_rig(u32 section_id, std::vector<section_entry>* entries) {
    if (section_id != HALL_SECTION || entries->size() < HALL_CAMERA_RIG_ENTRY) return;
    // Inserted after the hall's two models: the textures move down a row, and the models,
    // which count textures rather than rows, still find theirs.
    entries->insert(entries->begin() + HALL_CAMERA_RIG_ENTRY,
                    stream_model_entry(hall_camera_rig(), 0, -1));
}

anim_desc hall_camera_flight(u32 n) {
    const std::vector<waypoint>& w = flight(n);
    anim_desc a;
    a.index = n;
    a.name = "hol_cam_" + std::to_string(n);
    a.frame_count = w.back().frame;
    const std::array<f32, 4> end = local_position(w.back().at);
    a.total_movement = {end[0], end[1], end[2]};
    anim_channel_desc pos, rot;
    pos.kind = QXA_KIND_POSITION;
    rot.kind = QXA_KIND_ROTATION12;
    // Eased between the waypoints, a key every 5 ticks.
    for (std::size_t i = 0; i + 1 < w.size(); ++i) {
        const waypoint& p = w[i];
        const waypoint& q = w[i + 1];
        for (u32 f = p.frame; f < q.frame || (i + 2 == w.size() && f == q.frame); f += 5) {
            const f32 t = q.frame > p.frame ? f32(f - p.frame) / f32(q.frame - p.frame) : 1.0f;
            const f32 e = t * t * (3.0f - 2.0f * t);
            std::array<f32, 3> at;
            for (int k = 0; k < 3; ++k) at[k] = p.at[k] + (q.at[k] - p.at[k]) * e;
            anim_key_desc kp, kr;
            kp.frame = u16(f);
            kp.v = local_position(at);
            kr.frame = u16(f);
            kr.v = root_rotation(p.yaw + (q.yaw - p.yaw) * e, p.pitch + (q.pitch - p.pitch) * e);
            pos.keys.push_back(kp);
            rot.keys.push_back(kr);
            if (f + 5 > q.frame && i + 2 == w.size() && f != q.frame) {
                kp.frame = kr.frame = q.frame;
                kp.v = local_position(q.at);
                kr.v = root_rotation(q.yaw, q.pitch);
                pos.keys.push_back(kp);
                rot.keys.push_back(kr);
            }
        }
    }
    a.channels = {pos, rot};
    return a;
}

} // namespace content
