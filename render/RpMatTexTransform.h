#pragma once
// The texture-transform material plug-in (its attachment only, so far).
#include "platform/kit3d/rwcore.h"

RwBool RpMatTexTransformAttach();
