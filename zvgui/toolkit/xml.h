// XML and XHTML-style HTML reader and writer.
//
// The reader is lenient about case, spacing, unquoted and valueless
// attributes and unknown character sets, but strict about structure: every
// element is closed, by a closing tag or by a "/" before the ">" of its tag.
// Before parsing, a line end reads as a blank (as in HTML, so words on two
// lines stay apart) and runs of blanks are reduced to one character; line
// ends before the document, after it and after a declaration are dropped.
//
// Trees are plain records from the debug allocator.  The reader never builds
// a tree deeper than XML_MAX_DEPTH; the tree operations below use explicit
// stacks, so trees of any depth built by callers are safe too.
#pragma once

#include <stdio.h>

// Deepest nesting of elements the reader accepts; a deeper document fails the
// read (NULL).  Keeps the reader's work at most XML_MAX_DEPTH passes over the
// text and bounds the recursion of code that lays trees out.
#define XML_MAX_DEPTH 256

// Largest stream xmlRead takes, in bytes; a longer one fails the read.
#define XML_MAX_SIZE (256 * 1024 * 1024)

struct xmlAttrDef {
  char *name;       // owned, lower-cased
  char *value;      // owned, quotes removed, the five standard entities and references
                    // to characters 1..255 decoded (wider references kept as written)
  void *userData;   // the application's; touched only by the free/copy callbacks
};

struct xmlElementDef {
  char *name;                  // owned, lower-cased; "" for a text node and the document wrapper
  int nbAttrs;                 // number of attributes
  xmlAttrDef **attrs;          // owned, source order
  int nbChildren;              // number of children
  xmlElementDef **children;    // owned, source order
  char *text;                  // owned or NULL: a text node's text; for a named element its whole
                               // content when that content holds no tag (entity-decoded)
  void *userData;              // the application's; touched only by the free/copy callbacks
  int capAttrs;                // slots in attrs; below nbAttrs means exactly nbAttrs (hand-built)
  int capChildren;             // slots in children; likewise
};

// Reads the whole stream from its start and builds the tree.  Closes f in
// every case (NULL accepted).  NULL when a tag has no tokens, an element is
// not closed, a comment has no end, nesting passes XML_MAX_DEPTH, the stream
// is larger than XML_MAX_SIZE or the encoding declaration is malformed.  A
// document of one element gives that element; otherwise the wrapper (empty
// name) holding the content.  Bytes after a NUL are not read.
xmlElementDef *xmlRead(FILE *f);

// A new element: a copy of name (NULL gives ""), one trailing "/" removed,
// lower-cased.  NULL when memory runs out.  Free with xmlElementFree.
xmlElementDef *xmlElementNew(const char *name);
// A new attribute with copies of name (lower-cased) and value; either may be NULL.
xmlAttrDef *xmlAttrNew(const char *name, const char *value);

// Append to the element, which then owns the attribute or child.  Nothing
// when either argument is NULL.  0 when memory runs out (nothing appended,
// the caller keeps the argument), else 1.
int xmlElementAddAttr(xmlElementDef *e, xmlAttrDef *a);
int xmlElementAddChild(xmlElementDef *e, xmlElementDef *child);
// Takes child out of e's children (the others keep their order); the child
// is not freed and belongs to the caller again.  Nothing when it is not there.
void xmlElementRemoveChild(xmlElementDef *e, xmlElementDef *child);

// Free the element with its attributes and all descendants; NULL accepted.
// The With forms first call freeUser on every set element userData and
// freeAttrUser on every set attribute userData (when the callback is given).
void xmlElementFree(xmlElementDef *e);
void xmlElementFreeWith(xmlElementDef *e, void (*freeUser)(void *), void (*freeAttrUser)(void *));
void xmlAttrFree(xmlAttrDef *a);
void xmlAttrFreeWith(xmlAttrDef *a, void (*freeUser)(void *));

// Deep copies; user data goes through the callback when both it and the
// callback are set, else the copy's is NULL.  NULL gives NULL, and so does
// running out of memory (nothing leaks).
xmlAttrDef *xmlAttrCopy(const xmlAttrDef *a, void *(*copyUser)(void *));
xmlElementDef *xmlElementCopy(const xmlElementDef *e, void *(*copyUser)(void *), void *(*copyAttrUser)(void *));

// Calls fn on e and all its descendants in pre-order (an element's children
// are taken after fn returns for it) and returns the sum of the results.
// NULL gives 0.
int xmlWalk(xmlElementDef *e, int (*fn)(xmlElementDef *, void *arg), void *arg);

// Compares at most n characters without regard to the case of ASCII letters:
// 0 when equal (also when both end together or both are NULL), negative when
// a is smaller or NULL, positive when b is smaller or NULL.
int xmlNameCompare(const char *a, const char *b, int n);

// Writes "<?xml version='1.0' encoding='%s' ?>" with charset (NULL gives
// "ISO-8859-1") and the tree from indent 0.  Character data is written with
// "&", "<" and ">" as entities and control characters as "&#NN;" (all of
// which the reader decodes); attribute values escape a double quote, "<",
// line ends and every "&" except one starting a reference the reader keeps,
// so a value written and read back is unchanged.  A tree whose root is one named element with
// well-formed names gives a well-formed document.  1 on success, 0 when a
// write to f failed.
int xmlWrite(xmlElementDef *root, const char *charset, FILE *f);
// Writes one element and its subtree with an indent of indent blanks.
int xmlWriteElement(xmlElementDef *e, int indent, FILE *f);

// The character set of the last document read with an encoding declaration
// ("ISO-8859-1" until then).  It decides how names lower-case bytes 0xA0..0xFF.
const char *xmlGetCharset();
// Sets the current character set (NULL gives "ISO-8859-1"); names longer
// than 63 bytes are cut.
void xmlSetCharset(const char *charset);
// 1 when charset is one of "ISO-8859-1", "ISO-8859-2", "ISO-8859-7", "UTF-8"
// (any case).
int xmlCharsetKnown(const char *charset);
// Tests: back to "ISO-8859-1".
void xmlReset();
