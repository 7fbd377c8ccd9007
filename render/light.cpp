#include "render/light.h"

qxlist bgnd_light_list = nullptr;
qxlist fgnd_light_list = nullptr;
qxlist plyr_light_list = nullptr;
qxlist special_light_list = nullptr;
qxlist ambient_light_list = nullptr;
qxlist freeze_light_list = nullptr;
qxlist pyrruk_light_list = nullptr;
qxlist ap_pyrruk_light_list = nullptr;
qxlist hol_plight_list = nullptr;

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

void delete_light_lists() {}
