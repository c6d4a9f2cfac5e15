// The mesh core's records in one include, for C sources the modeler exports
// (a mesh written as static data) and the programs that compile them.  The
// modeler's own modules include the headers they use.
#pragma once

#include "facedraw.h"
#include "material.h"
#include "obj3d.h"
#include "vec3d.h"
