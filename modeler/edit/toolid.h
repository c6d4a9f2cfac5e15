// Tool ids: the document's toolId names the tool that the views hand their
// events to and that the toolbox column shows.  Each editing mode owns a
// block of ids; a block's FIRST and LAST bound the ids of the mode where the
// single ids have no tool of their own name.
#pragma once

enum {
  TOOL_NONE = -1,  // during shutdown: no tool is current

  // -- object mode and the tools toolbox
  TOOL_OBJ_SELECT = 0,
  TOOL_OBJ_MOVE = 1,
  TOOL_OBJ_ROTATE = 2,
  TOOL_OBJ_SCALE = 3,
  TOOL_OBJ_DUP = 4,
  TOOL_OBJ_LAST = 5,          // end of the object mode's block; no tool
  TOOL_OBJ_PIVOT = 6,
  TOOL_TOOLS = 10,            // the tools toolbox (selects like TOOL_OBJ_SELECT)
  TOOL_PLANE_CUT = 11,        // plane-selection request: the plane cut
  TOOL_MIROR = 12,            // mirror plane by three vertices
  TOOL_MIROR_THICKNESS = 14,
  TOOL_POLY_CUT = 15,         // plane-selection request: the polygon cut (no tool)

  // -- face mode
  TOOL_FACE_SELECT = 32,
  TOOL_FACE_ALIAS_FIRST = 33, // 33..36 are taken back to TOOL_FACE_SELECT
  TOOL_FACE_ALIAS_LAST = 36,
  TOOL_FACE_EXTRUDE = 38,
  TOOL_FACE_SCALE = 39,
  TOOL_FACE_ROTATE = 40,
  TOOL_FACE_LASSO = 41,
  TOOL_FACE_SMALL = 42,
  TOOL_FACE_NEW = 43,

  // -- vertex mode
  TOOL_VTX_SELECT = 48,
  TOOL_VTX_MOVE = 49,
  TOOL_VTX_GRAB = 50,
  TOOL_VTX_ADD = 51,
  TOOL_VTX_ENTRY7 = 52,       // the vertex toolbox's entry 7 (no view tool)
  TOOL_VTX_PARALLEL = 53,     // plane-selection request: move on a face
  TOOL_VTX_PLANE_MOVE = 54,
  TOOL_VTX_ORTHO = 55,        // plane-selection request: move along a face normal
  TOOL_VTX_NORMAL_MOVE = 56,
  TOOL_VTX_EDIT_NORMAL = 57,
  TOOL_VTX_LASSO = 58,
  TOOL_VTX_SCALE = 59,
  TOOL_VTX_ROTATE = 60,
  TOOL_VTX_BEVEL = 61,
  TOOL_STICK_MESH = 64,       // plane-selection requests of the stick-mesh tool
  TOOL_STICK_MESH_2 = 65,

  // -- plane selection
  TOOL_PLANE_PICK_FACE = 74,
  TOOL_PLANE_PICK_VERTEX = 75,

  // -- lights (80..85 share lightTool) and cameras
  TOOL_LIGHT_MOVE = 80,
  TOOL_LIGHT_ADD = 81,
  TOOL_LIGHT_ENTRY4 = 82,     // moves like TOOL_LIGHT_MOVE
  TOOL_LIGHT_ENTRY0 = 83,     // moves like TOOL_LIGHT_MOVE
  TOOL_LIGHT_SELECT = 84,     // the light mode's base id
  TOOL_LIGHT_SPOT = 85,
  TOOL_CAMERA_MOVE = 96,
  TOOL_CAMERA_SELECT = 97,    // the camera mode's base id
  TOOL_CAMERA_ADD = 98,

  // -- deformers, plan, ghost duplicates, patches
  TOOL_FREE_DEFORM = 106,
  TOOL_FREE_DEFORM_2 = 107,
  TOOL_DRAW_PLAN = 128,       // the height-field overlay's block runs to 143
  TOOL_DRAW_PLAN_LAST = 143,
  TOOL_GHOST_ELLIPSE = 144,
  TOOL_GHOST_RECT = 145,
  TOOL_PATCH_FIRST = 176,
  TOOL_PATCH_2 = 177,
  TOOL_PATCH_LAST = 191,      // served, does nothing

  // -- polygons on a face
  TOOL_FACE_POLY_FIRST = 192,
  TOOL_FACE_POLY_LAST = 197,

  // -- 2D shapes and their points, 3D curve
  TOOL_SHAPE2D_SELECT = 208,  // the 2D shape mode's base id
  TOOL_SHAPE2D_PT_SELECT = 209,
  TOOL_SHAPE2D_PT_MOVE = 210,
  TOOL_SHAPE2D_PT_ADD = 211,
  TOOL_SHAPE2D_PT_LAST = 212,
  TOOL_SHAPE2D_DUP = 213,
  TOOL_SHAPE2D_MOVE = 214,
  TOOL_SHAPE2D_FREE_SCALE = 215,
  TOOL_SHAPE2D_UNIF_SCALE = 216,
  TOOL_SHAPE2D_ROTATE = 217,
  TOOL_SHAPE2D_ENTRY8_FIRST = 218,  // 218..220 highlight entry 8
  TOOL_SHAPE2D_ENTRY8_LAST = 220,
  TOOL_SHAPE2D_PARALLEL = 221,
  TOOL_SHAPE2D_LAST = 223,
  TOOL_CURVE3D_SELECT = 224,  // the 3D curve mode's base id
  TOOL_CURVE3D_MOVE = 225,
  TOOL_CURVE3D_ADD = 226,
  TOOL_CURVE3D_LAST = 227,    // served, does nothing
  TOOL_CURVE3D_BLOCK_LAST = 239,  // end of the 3D curve overlay's block

  // -- deformers along axes and the tube
  TOOL_STRETCH = 240,
  TOOL_BLEND = 241,
  TOOL_TWIST = 242,
  TOOL_SHEAR = 243,
  TOOL_TUBE = 244,

  // -- edge mode
  TOOL_EDGE_SELECT = 256,
  TOOL_EDGE_MOVE = 257,
  TOOL_EDGE_ADD = 258,
  TOOL_EDGE_BEVEL = 259,
  TOOL_EDGE_LASSO = 260,
  TOOL_EDGE_PATH_FIRST = 261,
  TOOL_EDGE_PATH_LAST = 264,

  // -- bones and animation
  TOOL_BONE_SELECT = 512,     // the animation mode's base id
  TOOL_BONE_MOVE = 513,
  TOOL_BONE_ADD = 514,
  TOOL_BONE_ENTRY3 = 515,
  TOOL_BONE_ATTACH = 516,
  TOOL_BONE_WEIGHT = 517,
  TOOL_BONE_POSE = 518,
  TOOL_BONE_VERTEX_RECT = 519,
  TOOL_IK_TARGET = 520,
  TOOL_ANIM_KEYFRAMES = 528,
  TOOL_ANIM_SEQUENCES = 529,
  TOOL_ANIM_PLAY = 544,
  TOOL_BONE_BLOCK_LAST = 559, // end of the bone overlay's block

  // -- view toolbox
  TOOL_VIEW_ROTATE = 560,
  TOOL_VIEW_TURN = 561,
  TOOL_VIEW_TURN_UP_DOWN = 562,
  TOOL_VIEW_TURN_RIGHT_LEFT = 563,
  TOOL_VIEW_ZOOM = 564,
  TOOL_VIEW_PAN = 565,
  TOOL_VIEW_MOVE = 566,

  // -- morph targets
  TOOL_MORPH_LIST = 576,
  TOOL_MORPH_FACE = 577,
  TOOL_MORPH_VERTEX = 578,
  TOOL_MORPH_PLAY = 579,

  // -- blobs
  TOOL_BLOB_SELECT = 768,
  TOOL_BLOB_MOVE = 769,
  TOOL_BLOB_ROTATE = 770,
  TOOL_BLOB_SCALE = 771,
  TOOL_BLOB_SPHERE = 772,
  TOOL_BLOB_ELLIPSE = 773,
  TOOL_BLOB_ENTRY6 = 774,
  TOOL_BLOB_ENTRY7 = 775,
  TOOL_BLOB_SELECT_2 = 776,
  TOOL_BLOB_DUP = 777,

  // -- select faces for a command
  TOOL_SEL_FACES = 800,
  TOOL_SEL_FACES_2 = 801,

  // -- texture projectors: the projector toolbox, then the UV tools
  TOOL_PROJECTOR = 1024,
  TOOL_UV_FIRST = 1025,
  TOOL_UV_VTX_SEL = 1025,     // UV points by click
  TOOL_UV_VTX_RECT = 1026,    // UV points by lasso
  TOOL_UV_VTX_MOVE = 1027,
  TOOL_UV_VTX_ROTATE = 1028,
  TOOL_UV_VTX_SCALE = 1029,
  TOOL_UV_FACE_SEL = 1030,
  TOOL_UV_EDGE_SEL = 1031,
  TOOL_UV_LAST = 1031,        // also puts "Split UV" into the UV toolbox

  TOOL_MODIFIER_SCRIPT = 1280,
  TOOL_ID_LIMIT = 1281,       // every tool id is below
};
