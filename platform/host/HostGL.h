#pragma once
// OpenGL 3.3 core entry points for the platform layer (Mesa's libGL exports them all).
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
