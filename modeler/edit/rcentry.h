// The entries of the application rc table (the installation's modeler.rc)
// that the shell and the editing modes read: texts, images with their
// transparent colour, and the rc file's number format.
#pragma once

struct rasterDef;

// The text of the application rc table's string entry key; fallback when
// there is none (or key is NULL).  The text belongs to the rc table.
const char *rcString(const char *key, const char *fallback);
// The loaded image of the rc table's image entry imageKey, with the colour
// that the string entry transpKey names (when there is one) made transparent
// in place; NULL when the entry is missing or its file did not load.
rasterDef *rcIcon(const char *imageKey, const char *transpKey);

// A one-character text c gives c - '0'; "0x" then hexadecimal digits up to
// the first other character; else decimal digits up to the first non-digit.
// NULL and "" give 0.
int parseRcNumber(const char *text);
// The text of the string entry "<key>Tip" (a tool or panel's tip); NULL
// when there is none or key is NULL.
const char *rcTipOf(const char *key);
