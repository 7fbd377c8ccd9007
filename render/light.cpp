/*
 * Turns static light records into kit lights and files each one where drawing and clean-up can
 * reach it. load_lights feeds a null-terminated table to load_light, which makes the light,
 * switches it off, starts a process if the record has a routine, and links a wrapper to the light
 * list and to an owner. The spot types go through create_spot, which hands its carrier back
 * through a shared item because its result is the light. pre_light and post_light set and clear
 * the two globals that a light routine works from.
 */
#include "render/light.h"

#include "kernel/qx_obj.h"
#include "render/display.h"

qxlist bgnd_light_list = nullptr;
qxlist fgnd_light_list = nullptr;
qxlist plyr_light_list = nullptr;
qxlist special_light_list = nullptr;
qxlist ambient_light_list = nullptr;
qxlist freeze_light_list = nullptr;
qxlist pyrruk_light_list = nullptr;
qxlist ap_pyrruk_light_list = nullptr;
qxlist hol_plight_list = nullptr;

// Entry n holds mask 1 << n, so an object mask of 0x12 picks the second and fifth entries,
// fgnd_light_list and ambient_light_list.
light_qxlist light_qxlists[LIGHT_LIST_COUNT] = {
    {0x1, &bgnd_light_list, LIGHTS_UNDETERMINED},
    {0x2, &fgnd_light_list, LIGHTS_UNDETERMINED},
    {0x4, &plyr_light_list, LIGHTS_UNDETERMINED},
    {0x8, &special_light_list, LIGHTS_UNDETERMINED},
    {0x10, &ambient_light_list, LIGHTS_UNDETERMINED},
    {0x20, &freeze_light_list, LIGHTS_UNDETERMINED},
    {0x40, &pyrruk_light_list, LIGHTS_UNDETERMINED},
    {0x80, &ap_pyrruk_light_list, LIGHTS_UNDETERMINED},
    {0x100, &hol_plight_list, LIGHTS_UNDETERMINED},
};

const light_def hot_ambient_light = {LIGHT_AMBIENT, nullptr, 0x3, {1.0f, 1.0f, 1.0f, 1.0f}};
const light_def* const ambient_light_tbl[] = {&hot_ambient_light, nullptr};

qxitem spot_light_item = {};
qxitem soft_spot_light_item = {};
RpLight* dbg_rp_light = nullptr;
qxpdata_light* light_pdata = nullptr;
qxobj* light_obj = nullptr;

namespace {

qxobj* item_obj(const qxitem* item) {
    return reinterpret_cast<qxobj*>(qxitem_get(item));
}

// A new carrier on a new frame; 0 (and nothing left behind) when either cannot be made.
qxobj* new_carrier(u32 oid) {
    RwFrame* frame = RwFrameCreate();
    if (!frame) return nullptr;
    qxobj* obj = get_qxobj_frame(oid, frame);
    if (!obj) RwFrameDestroy(frame);
    return obj;
}

// A carrier made by load_light or a spot creation, with the frame made for it.
void destroy_new_carrier(qxobj* obj) {
    // The frame pointer is read first, because obj must not be touched once its header is
    // destroyed.
    RwFrame* frame = obj->frame;
    qxhdr_destroy(&obj->header);
    RwFrameDestroy(frame);
}

// Unlike the point and directional cases of load_light, this writes the record's position and
// angles to the carrier even when the caller supplied it. On failure the light is destroyed and
// item keeps its former value.
RpLight* create_spot(qxobj* object, const light_def* r, RwInt32 type, u32 oid, qxitem* item) {
    RpLight* light = RpLightCreate(type);
    if (!light) return nullptr;
    RpLightSetColor(light, &r->colour);
    RpLightSetConeAngle(light, r->cone_angle);
    RpLightSetRadius(light, r->radius);
    qxobj* carrier = object ? object : new_carrier(oid);
    if (!carrier || !carrier->frame) {
        RpLightDestroy(light);
        return nullptr;
    }
    RpLightSetFrame(light, carrier->frame);
    // Both dirty flags and the pose are set before update_qxobj, so that the update works from the
    // record's values.
    carrier->motion_flags |= QXOBJ_ANG_DIRTY | QXOBJ_POS_DIRTY;
    carrier->light_mask = r->object_mask;
    carrier->pos = r->position;
    carrier->ang = r->angles;
    insert_fgnd_qxobj(carrier);
    update_qxobj(carrier);
    RpWorldAddLight(World, light);
    // load_light reads the carrier from this item straight after the call; the next spot of the
    // same kind overwrites it.
    qxitem_set(item, &carrier->header);
    return light;
}

} // namespace

// Results are ignored, so a record that fails does not stop the ones after it. Passing no object
// gives each positioned light its own carrier.
void load_lights(const light_def* const* list, qxlist* light_list) {
    for (; *list; ++list)
        load_light(*list, light_list, nullptr);
}

qxobj* load_light(const light_def* r, qxlist* light_list, qxobj* object) {
    RpLight* light = nullptr;
    qxobj* carrier = object;
    qxobj* made = nullptr;
    switch (r->type) {
    case LIGHT_AMBIENT:
        light = RpLightCreate(rpLIGHTAMBIENT);
        if (!light) return nullptr;
        RpLightSetColor(light, &r->colour);
        RpWorldAddLight(World, light);
        dbg_rp_light = light;
        break;
    case LIGHT_POINT:
    case LIGHT_DIRECTIONAL: {
        const bool point = r->type == LIGHT_POINT;
        // The carrier comes before the light, so a failed light has to undo only a carrier made
        // here; an object passed in is left alone.
        if (!carrier) {
            carrier = made = new_carrier(point ? OID_POINT_LIGHT : OID_DIRECTIONAL_LIGHT);
            if (!carrier) return nullptr;
        }
        light = RpLightCreate(point ? rpLIGHTPOINT : rpLIGHTDIRECTIONAL);
        if (!light) {
            if (made) destroy_new_carrier(made);
            return nullptr;
        }
        RpLightSetFrame(light, carrier->frame);
        RpLightSetColor(light, &r->colour);
        if (point) RpLightSetRadius(light, r->radius);
        RpWorldAddLight(World, light);
        carrier->light_mask = r->object_mask;
        carrier->motion_flags |= QXOBJ_POS_ALWAYS;
        // A directional light takes its direction from the frame, so its carrier's angles matter
        // too; a point light has none.
        if (!point) carrier->motion_flags |= QXOBJ_ANG_ALWAYS;
        // Only a carrier made here takes its pose from the record. A supplied object keeps its
        // own, and the light follows it.
        if (made) {
            if (point)
                made->pos = r->position;
            else
                made->ang = r->angles;
            insert_fgnd_qxobj(made);
            update_qxobj(made);
        }
        break;
    }
    case LIGHT_SPOT:
        light = create_spot_light(object, r);
        if (!light) return nullptr;
        carrier = item_obj(&spot_light_item);
        break;
    case LIGHT_SOFT_SPOT:
        light = create_soft_spot_light(object, r);
        if (!light) return nullptr;
        carrier = item_obj(&soft_spot_light_item);
        break;
    default:
        return nullptr;
    }
    // Every light starts off: obj_set_rw_lights switches it on for the objects of its list.
    RpLightSetFlags(light, RpLightGetFlags(light) & ~u32(rpLIGHTLIGHTATOMICS | rpLIGHTLIGHTWORLD));

    if (r->routine) {
        qxhdr* data = nullptr;
        if (qxproc* p = create_qxproc_generic_tinystack(PID_LIGHT, PRIORITY_LIGHT, r->routine,
                                                        sizeof(qxpdata_light), &data)) {
            p->prewake = pre_light;
            p->postsleep = post_light;
            qxpdata_light* d = reinterpret_cast<qxpdata_light*>(data);
            d->light = light;
            // An ambient light usually arrives here without a carrier, so it gets one with no
            // frame, purely to give the routine an object.
            if (!carrier) carrier = get_qxobj_frame(OID_LIGHT_PROC_CARRIER, nullptr);
            if (carrier)
                qxitem_set(&d->obj, &carrier->header);
            else
                qxhdr_destroy(
                    &p->header); // nothing for the routine to move: the light stays static
        }
    }

    qxx_rplight* wrapper = get_qxx_rplight(light);
    if (wrapper) qx_insert(&wrapper->header, light_list);
    if (carrier) {
        // The wrapper sits on two lists: light_list for switching, owned_list so that the light
        // goes with its carrier. Without a wrapper the light is bound to the carrier directly.
        if (wrapper)
            qx_insert(&wrapper->header, &carrier->owned_list);
        else
            bind_rplight_to_obj(light, carrier);
    } else if (wrapper) {
        // No carrier owns this light, so the master clean-up list takes that part.
        qx_insert(&wrapper->header, &master_clean_up_list);
    }
    return carrier;
}

RpLight* create_spot_light(qxobj* object, const light_def* record) {
    return create_spot(object, record, rpLIGHTSPOT, OID_SPOT_LIGHT, &spot_light_item);
}

RpLight* create_soft_spot_light(qxobj* object, const light_def* record) {
    return create_spot(object, record, rpLIGHTSPOTSOFT, OID_SOFT_SPOT_LIGHT, &soft_spot_light_item);
}

void pre_light(qxproc*) {
    light_pdata = reinterpret_cast<qxpdata_light*>(apdata);
    // The carrier is looked up through the item at each wake, not remembered from the last one.
    light_obj = light_pdata ? item_obj(&light_pdata->obj) : nullptr;
}

void post_light(qxproc*) {
    light_pdata = nullptr;
    light_obj = nullptr;
}

void init_ambient_light_list() {
    load_lights(ambient_light_tbl, &ambient_light_list);
}

// The walk does not stop at a match, so a later entry wins: directional A, point, directional B
// gives B. The vtbl test must come before the cast, as it tells wrappers from other objects.
RpLight* get_last_directional_light(qxlist* list) {
    RpLight* found = nullptr;
    for (qxptr* n = first_qxptr(list); n; n = next_qxptr(n)) {
        if (n->object->vtbl != &vtbl_qxx_rplight) continue;
        RpLight* l = reinterpret_cast<qxx_rplight*>(n->object)->light;
        if (l && RpLightGetType(l) == rpLIGHTDIRECTIONAL) found = l;
    }
    return found;
}

void delete_light_lists() {}
