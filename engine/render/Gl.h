#pragma once
// OpenGL ES 3.0 for the renderer's own sources (not part of its public headers).
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>
