// The entries of the mode column and of the toolboxes that the shell suite
// presses by number: each enum follows its toolbox's table.
#ifndef ZV_TESTS_APP_TOOLBOXIDS_H
#define ZV_TESTS_APP_TOOLBOXIDS_H

// The mode selector column.
enum { MODE_VERTICES, MODE_EDGES, MODE_FACES, MODE_OBJECTS, MODE_TOOLS, MODE_BONES, MODE_CAMERAS, MODE_LIGHTS };

// Object toolbox entries.  ORDER OBJTBX
enum {
  OBJ_SELECT, OBJ_MOVE, OBJ_ROTATE, OBJ_SCALE, OBJ_DUP, OBJ_DEL, OBJ_MATERIAL, OBJ_CUBE, OBJ_CYLINDER,
  OBJ_SPHERE, OBJ_POLYGON, OBJ_CONE, OBJ_SKIN, OBJ_PYRAMID, OBJ_LATHE, OBJ_TUBE, OBJ_MERGE, OBJ_UNMERGE
};

// Tools toolbox entries.  ORDER TOOLSTBX
enum {
  T_SELECT, T_PIVOT, T_XYSYM, T_YZSYM, T_XZSYM, T_SIMPLIFY, T_TRIANGULATE, T_ZROT, T_XROT, T_YROT, T_RAND,
  T_STICK, T_SUBDIVIDE, T_PLANCUT, T_MIROR, T_MODIFIERS, T_POLYCUT, T_EDIT
};

// 2D curve toolbox entries.  ORDER SHAPETBX
enum {
  S_SEL, S_POINTS, S_ADD, S_DEL, S_MOVE, S_SCALE, S_ROT, S_DUP, S_BOOL, S_INTERSEC, S_PARALEL, S_BLANK, S_GROUP,
  S_UNGROUP, S_LOAD, S_SAVE, S_OK, S_CANCEL
};

// Blob toolbox entries.  ORDER BLOBTBX
enum {
  B_SELECT, B_MOVE, B_ROTATE, B_SCALE, B_SPHERE, B_ELLIPSE, B_SPLINE, B_FACE, B_CUBE, B_CYLINDER, B_CONE, B_EDIT,
  B_DELETE, B_DUP, B_VIEW, B_LOAD, B_OK, B_CANCEL
};

// The 3D curve toolbox's entries the suite presses.
enum { C3_ADD = 4, C3_SAVE = 10, C3_OK = 12, C3_CANCEL = 13 };

#endif
