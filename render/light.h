#pragma once
// Scene lights: kit lights made from static light records and kept on nine light lists. Each
// game object's light mask picks the lists whose lights are on while it is drawn
// (obj_set_rw_lights). A light with a position or direction is carried by a game object, so it
// moves, turns and dies with it.
#include "kernel/qx_proc.h"
#include "kernel/qx_struct.h"
#include "platform/kit3d/RpLight.h"

struct qxobj;

inline constexpr u32 LIGHT_LIST_COUNT = 9;

// Light-list states.
inline constexpr s32 LIGHTS_OFF = 0;
inline constexpr s32 LIGHTS_ON = 1;
inline constexpr s32 LIGHTS_UNDETERMINED = 2;

struct light_qxlist {
    u32 mask;
    qxlist* list;
    s32 state;
};

extern qxlist bgnd_light_list;      // 0x1
extern qxlist fgnd_light_list;      // 0x2
extern qxlist plyr_light_list;      // 0x4
extern qxlist special_light_list;   // 0x8
extern qxlist ambient_light_list;   // 0x10
extern qxlist freeze_light_list;    // 0x20
extern qxlist pyrruk_light_list;    // 0x40
extern qxlist ap_pyrruk_light_list; // 0x80
extern qxlist hol_plight_list;      // 0x100

extern light_qxlist light_qxlists[LIGHT_LIST_COUNT];

// Light record types.
inline constexpr u32 LIGHT_AMBIENT = 1;
inline constexpr u32 LIGHT_POINT = 2;
inline constexpr u32 LIGHT_DIRECTIONAL = 3;
inline constexpr u32 LIGHT_SPOT = 4;
inline constexpr u32 LIGHT_SOFT_SPOT = 5;

// A static light record. Which of the fields after the colour are read depends on the type:
// point: radius, position; directional: angles; spot and soft spot: all four.
struct light_def {
    u32 type;
    qxproc_code routine; // 0, or the code of a light process started for the light
    u32 object_mask;     // the light mask of the light's carrier object
    RwRGBAReal colour;
    f32 radius = 0.0f;
    RwV3d position = {};
    RwV3d angles = {}; // about X, Y, Z, radians
    f32 cone_angle = 0.0f;
};

// The data of a light process.
struct qxpdata_light {
    qxhdr header;
    RpLight* light;
    qxitem obj; // the carrier
};

inline constexpr u32 PID_LIGHT = 0x5009;
inline constexpr s32 PRIORITY_LIGHT = 34;
inline constexpr u32 OID_POINT_LIGHT = 0x2001;
inline constexpr u32 OID_DIRECTIONAL_LIGHT = 0x2002;
inline constexpr u32 OID_SPOT_LIGHT = 0x2003;
inline constexpr u32 OID_SOFT_SPOT_LIGHT = 0x2004;
inline constexpr u32 OID_LIGHT_PROC_CARRIER = 0x2036;

extern const light_def hot_ambient_light;
extern const light_def* const ambient_light_tbl[];

// The carriers of the last spot and soft-spot lights made; the last ambient light made.
extern qxitem spot_light_item;
extern qxitem soft_spot_light_item;
extern RpLight* dbg_rp_light;
// The running light process's data and carrier object; 0 outside a light process.
extern qxpdata_light* light_pdata;
extern qxobj* light_obj;

// load_light for every record of the null-terminated list, in order.
void load_lights(const light_def* const* list, qxlist* light_list);
// Makes the record's light, switched off, on light_list; object is the carrier to use (0: a new
// one). The carrier, or 0 (always for an ambient light without a process, and on failure).
qxobj* load_light(const light_def* record, qxlist* light_list, qxobj* object);
RpLight* create_spot_light(qxobj* object, const light_def* record);
RpLight* create_soft_spot_light(qxobj* object, const light_def* record);
// Pre-wake and post-sleep hooks of light processes.
void pre_light(qxproc* proc);
void post_light(qxproc* proc);
void init_ambient_light_list();
// The light of the last directional entry of the list; 0 if none.
RpLight* get_last_directional_light(qxlist* list);
// Called by the screen change; the system reset empties the lists.
void delete_light_lists();
