#pragma once
// The specular-skin plug-in (its attachment only, so far).
#include "platform/kit3d/rwcore.h"

RwBool specskin_plugin_attach();
