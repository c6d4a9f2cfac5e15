// Request limits: the one checked path for every count, size or level that
// a user types or a script passes.  Before a command changes anything it
// checks the value against the field's own range and what the value would
// make (faces, objects, bytes; counted by the caller in 64 bits, with
// reqMul saturating) against what one request may make.  A refusal names
// the field and the limit; the caller shows it (reqWarn in the dialogs,
// vmError in the script builtins) and changes nothing.
//
//   reqRefusalDef why;
//   if (!reqCheckRange(&why, "Nb Parts", n, 1, MAX) || !reqCheckFaces(&why, "Nb Parts", n, faces))
//     return reqWarn("Create Cylinder", &why);
#pragma once

#include <stdint.h>

struct inputFieldDef;

// What one request may make at most.  16M faces with their corners, planes
// and edges take a few GB already; a document of that size cannot be drawn
// or saved in reasonable time, nor one of more than some ten thousand
// objects (each its own mesh, names and draw call).
enum {
  REQ_MAX_FACES = 1 << 24,    // faces one command builds or adds
  REQ_MAX_OBJECTS = 1 << 14,  // objects one command adds
};
const int64_t REQ_MAX_BYTES = (int64_t)256 << 20;  // one image or buffer one command makes

// The text of a refusal, one line.
struct reqRefusalDef {
  char text[256];
};

// a * b for a, b >= 0; INT64_MAX where the product would not fit.  A
// negative factor counts as 0.
int64_t reqMul(int64_t a, int64_t b);

// A typed count: the whole number the text starts with (none, or NULL,
// reads 0), held to the int range.
int reqTypedInt(const char *text);

// A typed real number: the number the text starts with (none, or NULL,
// reads 0, as atof reads it).  1 with *out set when it is finite and within
// the float range; otherwise 0, *out unchanged and why->text "<field>:
// <text> is out of range (-3.40282e+38 to 3.40282e+38)." ("nan", "inf",
// "1e39").  Every typed value that reaches a mesh goes through it.
int reqTypedFloat(reqRefusalDef *why, const char *field, const char *text, float *out);

// A typed value within the float range whose result is not (a scale or an
// offset that takes a coordinate or a height past it): 0 with why->text
// "<field>: <text> would give a result past the float range (-3.40282e+38 to
// 3.40282e+38)."; with no text (an operation without a typed value)
// "<field> would give ...".  The caller changes nothing.
int reqRefuseFloatResult(reqRefusalDef *why, const char *field, const char *text);

// A typed value within the float range whose result keeps no shape: the
// float rounding of the coordinates it gives would move the points against
// one another (an object collapsing where a centre is typed far away).  0
// with why->text "<field>: <text> would lose the <what>'s shape to
// rounding." ("object", "bone"); the caller changes nothing.
int reqRefuseShapeLost(reqRefusalDef *why, const char *field, const char *text, const char *what);

// The same for a dialog's answer: 1 with *out set, or 0 (*out unchanged)
// after the refusal's warning under title (reqWarn).
int reqTypedFloatOrWarn(const char *title, const char *field, const char *text, float *out);
// Each of the n fields of an input dialog as reqTypedFloatOrWarn reads it,
// named by its label: 1 with out[0..n-1] set, or 0 (out unchanged) after the
// warning naming the first field refused.
int reqTypedFloatFields(const char *title, const inputFieldDef *fields, int n, float *out);

// field is the name the user sees (a label's trailing " :" or ":" is left
// out of the text).  Each check gives 1 when the request may go ahead,
// otherwise 0 with why->text filled (why may be NULL).

// min <= value <= max.  "<field>: <value> is out of range (<min> to <max>)."
int reqCheckRange(reqRefusalDef *why, const char *field, int64_t value, int64_t min, int64_t max);
// faces <= REQ_MAX_FACES.  "<field>: <value> would make more than 16777216
// faces, the limit of one request."
int reqCheckFaces(reqRefusalDef *why, const char *field, int64_t value, int64_t faces);
// objects <= REQ_MAX_OBJECTS, in the same words ("objects").
int reqCheckObjects(reqRefusalDef *why, const char *field, int64_t value, int64_t objects);
// bytes <= REQ_MAX_BYTES, in the same words ("256 MB").
int reqCheckBytes(reqRefusalDef *why, const char *field, int64_t value, int64_t bytes);

// Shows the refusal in a warning with that title and an "Ok" button; 1.
int reqWarn(const char *title, const reqRefusalDef *why);
// An allocation failed inside a command that then put everything back:
// "Not enough memory: nothing was changed." under that title; 1.
int reqWarnMemory(const char *title);
