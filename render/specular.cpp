/*
 * Reports a successful attachment without registering anything or keeping state.
 */
#include "render/specular.h"

RwBool specskin_plugin_attach() {
    return TRUE;
}
