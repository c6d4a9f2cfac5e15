// Syntax tree nodes, statement sequences and the tree dump.
#include "synttree.h"

#include <string.h>

#include "zvmem.h"
#include "zvscan.h"
#include "zvssym.h"

// Builds, frees and prints the syntax tree of a script. The constructors go through nodeNew, which
// stamps each node with its kind and the scanner's current line. A node owns its children:
// withChildren takes them over and frees them if the node cannot be made, so a caller passes them
// on and forgets them. syntStatementAppend gathers statements into flat lists and syntRootAdd
// hangs finished nodes under syntRoot, where they stay until syntRootFree. syntTreeDump walks the
// same structure to write the trace.
syntNodeDef *syntRoot = NULL;
// The line syntFunctionNew gives its node. It has to be set before the body is read, because the
// scanner has moved past the body by the time the node is made.
int funcdefLine = 0;

namespace {

// Names as the trace writes them.  FREE and BOOLEAN_NOT are written by
// their values, as are the values never made.
struct kindNameDef {
  int kind;
  const char *name;
};
// The order is free, since syntKindName compares kinds. A kind without a row yields NULL there and
// is dumped as a number.
const kindNameDef kindNames[] = {
    {SYNT_IF, "IF"},
    {SYNT_IF_ELSE, "IF_ELSE"},
    {SYNT_SWITCH, "SWITCH"},
    {SYNT_CASE, "CASE"},
    {SYNT_DEFAULT, "DEFAULT"},
    {SYNT_WHILE, "WHILE"},
    {SYNT_DO, "DO"},
    {SYNT_FOR, "FOR"},
    {SYNT_CONTINUE, "CONTINUE"},
    {SYNT_BREAK, "BREAK"},
    {SYNT_RETURN, "RETURN"},
    {SYNT_ASSIGN, "ASSIGN"},
    {SYNT_ADD_ASIGN, "ADD_ASIGN"},
    {SYNT_SUB_ASSIGN, "SUB_ASSIGN"},
    {SYNT_MUL_ASSIGN, "MUL_ASSIGN"},
    {SYNT_DIV_ASSIGN, "DIV_ASSIGN"},
    {SYNT_MOD_ASSIGN, "MOD_ASSIGN"},
    {SYNT_AND_ASSIGN, "AND_ASSIGN"},
    {SYNT_XOR_ASSIGN, "XOR_ASSIGN"},
    {SYNT_OR_ASSIGN, "OR_ASSIGN"},
    {SYNT_LEFT_ASSIGN, "LEFT_ASSIGN"},
    {SYNT_RIGHT_ASSIGN, "RIGHT_ASSIGN"},
    {SYNT_BOOLEAN_OR, "BOOLEAN_OR"},
    {SYNT_BOOLEAN_AND, "BOOLEAN_AND"},
    {SYNT_OR, "OR"},
    {SYNT_XOR, "XOR"},
    {SYNT_AND, "AND"},
    {SYNT_EQUAL, "EQUAL"},
    {SYNT_NOT_EQUAL, "NOT_EQUAL"},
    {SYNT_GREATER, "GREATER"},
    {SYNT_GREATER_OR_EQUAL, "GREATER_OR_EQUAL"},
    {SYNT_LOWER, "LOWER"},
    {SYNT_LOWER_OR_EQUAL, "LOWER_OR_EQUAL"},
    {SYNT_RIGHT, "RIGHT"},
    {SYNT_LEFT, "LEFT"},
    {SYNT_ADD, "ADD"},
    {SYNT_SUB, "SUB"},
    {SYNT_MUL, "MUL"},
    {SYNT_DIV, "DIV"},
    {SYNT_MOD, "MOD"},
    {SYNT_NEG, "NEG"},
    {SYNT_INC, "INC"},
    {SYNT_DEC, "DEC"},
    {SYNT_NOT, "NOT"},
    {SYNT_IDENTIFIER, "IDENTIFIER"},
    {SYNT_BOOL_CONST, "BOOL_CONST"},
    {SYNT_CHAR_CONST, "CHAR_CONST"},
    {SYNT_INT_CONST, "INT_CONST"},
    {SYNT_FLOAT_CONST, "FLOAT_CONST"},
    {SYNT_STRING_CONST, "STRING_CONST"},
    {SYNT_EXP_LIST, "EXP_LIST"},
    {SYNT_EXP, "EXP"},
    {SYNT_CALL, "CALL"},
    {SYNT_FIELD_ACCESS, "FIELD_ACCESS"},
    {SYNT_ARRAY_ACCESS, "ARRAY_ACCESS"},
    {SYNT_STATEMENT_LIST, "STATEMENT_LIST"},
    {SYNT_NEW, "NEW"},
    {SYNT_NEW_ARRAY, "NEW_ARRAY"},
    {SYNT_FUNC_ADR, "FUNC_ADR"},
    {SYNT_OBJ_CALL, "OBJ_CALL"},
    {SYNT_NULL_CONST, "NULL_CONST"},
    {SYNT_FUNCTION, "FUNCTION"},
    {SYNT_ROOT, "ROOT"},
};

// The memory is zeroed, so fields a constructor does not set read as 0 or NULL, child slots
// included. On failure it returns NULL and leaves nothing allocated.
syntNodeDef *nodeNew(int kind, int childCount)
{
  syntNodeDef *n = (syntNodeDef *)memCalloc(1, sizeof(syntNodeDef), "synttree", __LINE__);
  if (!n)
    return NULL;
  n->kind = kind;
  // This is where the scanner stands when the node is made, which can be later than the line its
  // source text began on.
  n->line = yylineno;
  if (childCount > 0) {
    n->children = (syntNodeDef **)memCalloc(childCount, sizeof(syntNodeDef *), "synttree", __LINE__);
    if (!n->children) {
      memFree(n);
      return NULL;
    }
    n->childCount = childCount;
    // The array is exactly full, so the first appendChild to such a node already grows it.
    n->childRoom = childCount;
  }
  return n;
}

// Takes ownership of kids in either case: they end up in the node or are freed. A NULL kid is
// allowed and keeps its slot.
syntNodeDef *withChildren(int kind, int count, syntNodeDef *const *kids)
{
  syntNodeDef *n = nodeNew(kind, count);
  if (!n) {
    for (int i = 0; i < count; i++)
      syntTreeFree(kids[i]);
    return NULL;
  }
  for (int i = 0; i < count; i++)
    n->children[i] = kids[i];
  return n;
}

syntNodeDef *intNode(int kind, int v)
{
  syntNodeDef *n = nodeNew(kind, 0);
  if (n)
    n->intValue = v;
  return n;
}

// Appends child as the node's last child.  The array doubles when full, so
// a block of n statements (or a script of n functions) is built in time
// linear in n.
void appendChild(syntNodeDef *node, syntNodeDef *child)
{
  if (node->childCount >= node->childRoom || !node->children) {
    // A STATEMENT_LIST starts with two children and room for two. The third statement raises the
    // room to 4, the fifth to 8.
    int room = node->childCount < 4 ? 4 : node->childCount * 2;
    syntNodeDef **kids = (syntNodeDef **)memAlloc((int64_t)room * sizeof(syntNodeDef *), "synttree", __LINE__);
    if (!kids) {
      // The child was handed over, so it is freed here when there is no room for it; the node
      // keeps the children it had.
      syntTreeFree(child);
      return;
    }
    if (node->childCount)
      memcpy(kids, node->children, node->childCount * sizeof(syntNodeDef *));
    if (node->children)
      memFree(node->children);
    node->children = kids;
    node->childRoom = room;
  }
  node->children[node->childCount++] = child;
}

}  // namespace

const char *syntKindName(int kind)
{
  for (const kindNameDef &k : kindNames)
    if (k.kind == kind)
      return k.name;
  return NULL;
}

syntNodeDef *syntNodeNew(int kind) { return nodeNew(kind, 0); }

syntNodeDef *syntNodeNew1(int kind, syntNodeDef *child) { return withChildren(kind, 1, &child); }

syntNodeDef *syntNodeNew2(int kind, syntNodeDef *first, syntNodeDef *second)
{
  syntNodeDef *kids[2] = {first, second};
  return withChildren(kind, 2, kids);
}

syntNodeDef *syntIfElseNew(syntNodeDef *cond, syntNodeDef *thenStmt, syntNodeDef *elseStmt)
{
  syntNodeDef *kids[3] = {cond, thenStmt, elseStmt};
  return withChildren(SYNT_IF_ELSE, 3, kids);
}

// The four positions are fixed. A part left out of the source is passed as NULL and still takes
// its slot, so the body is child 3 in each case.
syntNodeDef *syntForNew(syntNodeDef *init, syntNodeDef *cond, syntNodeDef *step, syntNodeDef *body)
{
  syntNodeDef *kids[4] = {init, cond, step, body};
  return withChildren(SYNT_FOR, 4, kids);
}

syntNodeDef *syntIdentifierNew(const char *name)
{
  syntNodeDef *n = nodeNew(SYNT_IDENTIFIER, 0);
  // The name is copied and the caller keeps its own, unlike the literal given to syntStringNew.
  // NULL is stored as an empty string.
  if (n)
    n->text = memStrdup(name ? name : "", "synttree", __LINE__);
  return n;
}

syntNodeDef *syntBoolNew(int v) { return intNode(SYNT_BOOL_CONST, v); }

syntNodeDef *syntCharNew(char v)
{
  syntNodeDef *n = nodeNew(SYNT_CHAR_CONST, 0);
  if (n)
    n->charValue = v;
  return n;
}

syntNodeDef *syntIntNew(int v) { return intNode(SYNT_INT_CONST, v); }

syntNodeDef *syntFloatNew(float v)
{
  syntNodeDef *n = nodeNew(SYNT_FLOAT_CONST, 0);
  if (n)
    n->floatValue = v;
  return n;
}

syntNodeDef *syntNullNew() { return nodeNew(SYNT_NULL_CONST, 0); }

// Takes over literal and frees it even when no node could be made, so the caller must not use it
// afterwards.
syntNodeDef *syntStringNew(char *literal)
{
  syntNodeDef *n = nodeNew(SYNT_STRING_CONST, 0);
  size_t len = literal ? strlen(literal) : 0;
  // Drops the first and last character, the quotes: a literal of 4 characters, "ab" with its
  // quotes, leaves 2. Anything shorter than 2 gives an empty text. Escape sequences are not
  // translated here.
  size_t inner = len >= 2 ? len - 2 : 0;
  if (n) {
    n->text = (char *)memAlloc((int64_t)inner + 1, "synttree", __LINE__);
    if (n->text) {
      if (inner)
        memcpy(n->text, literal + 1, inner);
      n->text[inner] = 0;
    }
  }
  if (literal)
    memFree(literal);
  return n;
}

syntNodeDef *syntCallNew(const char *name, syntNodeDef *args)
{
  // A call without arguments still has one child, which is NULL.
  syntNodeDef *n = withChildren(SYNT_CALL, 1, &args);
  if (n)
    n->text = memStrdup(name ? name : "", "synttree", __LINE__);
  return n;
}

syntNodeDef *syntObjCallNew(syntNodeDef *object, const char *name, syntNodeDef *args)
{
  // Child 0 is the object and child 1 the arguments; the function's name goes into text.
  syntNodeDef *kids[2] = {object, args};
  syntNodeDef *n = withChildren(SYNT_OBJ_CALL, 2, kids);
  if (n)
    n->text = memStrdup(name ? name : "", "synttree", __LINE__);
  return n;
}

syntNodeDef *syntFunctionNew(scriptFuncDef *func, syntNodeDef *body)
{
  syntNodeDef *n = withChildren(SYNT_FUNCTION, 1, &body);
  if (n) {
    // Only referenced: syntTreeFree does not release func, nor the type that the two allocation
    // nodes carry.
    n->func = func;
    n->line = funcdefLine;
  }
  return n;
}

syntNodeDef *syntAllocNew(syntNodeDef *target, scriptTypeDef *type)
{
  syntNodeDef *n = withChildren(SYNT_NEW, 1, &target);
  if (n)
    n->type = type;
  return n;
}

syntNodeDef *syntAllocArrayNew(syntNodeDef *target, syntNodeDef *size, scriptTypeDef *type)
{
  syntNodeDef *n = syntNodeNew2(SYNT_NEW_ARRAY, target, size);
  if (n)
    n->type = type;
  return n;
}

// A sequence of one statement is that statement; of several, one flat
// STATEMENT_LIST.  Empty statements (NULL) add nothing.  Appending works on
// any STATEMENT_LIST, so a block that opens a sequence takes in the
// statements after it: same statements, same order.
syntNodeDef *syntStatementAppend(syntNodeDef *list, syntNodeDef *stmt)
{
  // The caller must go on with the returned node, because it can change. For statements a, b, c
  // the first call returns a itself, the second a new list of a and b, and the third that same
  // list with c added.
  if (!stmt)
    return list;
  if (!list)
    return stmt;
  if (list->kind == SYNT_STATEMENT_LIST) {
    appendChild(list, stmt);
    return list;
  }
  return syntNodeNew2(SYNT_STATEMENT_LIST, list, stmt);
}

void syntRootAdd(syntNodeDef *node)
{
  // The root is made even when node is NULL, so a script without functions can still have a tree.
  if (!syntRoot)
    syntRoot = nodeNew(SYNT_ROOT, 0);
  if (!node)
    return;
  // The root could not be allocated; node was handed over, so it is freed here.
  if (!syntRoot) {
    syntTreeFree(node);
    return;
  }
  appendChild(syntRoot, node);
}

void syntTreeFree(syntNodeDef *node)
{
  if (!node)
    return;
  if (node->text)
    memFree(node->text);
  // The children go before the array that holds their pointers. NULL children are accepted by the
  // test at the top.
  for (int i = 0; i < node->childCount; i++)
    syntTreeFree(node->children[i]);
  if (node->children)
    memFree(node->children);
  memFree(node);
}

void syntRootFree()
{
  syntTreeFree(syntRoot);
  // Without this the next syntRootAdd would append to freed memory instead of starting a new tree.
  syntRoot = NULL;
}

// Keeps a text on one line of the trace: a newline character is written as a backslash and an n. A
// backslash in the text is written as it stands.
void dumpEscapedText(FILE *f, const char *text)
{
  if (!text) {
    fputs("(NULL)", f);
    return;
  }
  for (const char *p = text; *p; p++) {
    switch (*p) {
      case '\n': fputs("\\n", f); break;
      case '\r': fputs("\\r", f); break;
      case '\t': fputs("\\t", f); break;
      case '\'': fputs("\\'", f); break;
      case '"': fputs("\\\"", f); break;
      default: fputc(*p, f); break;
    }
  }
}

void syntTreeDump(FILE *f, syntNodeDef *node, int indent)
{
  if (!f)
    return;
  if (!node) {
    // An absent child gets a line of its own, with xxx in place of the line number, so the
    // positions of its siblings can still be read off.
    fprintf(f, "xxx%*snull\n", indent, "");
    return;
  }
  fprintf(f, "%03d%*s", node->line, indent, "");
  int nc = node->childCount;
  switch (node->kind) {
    case SYNT_FUNCTION:
      if (node->func) {
        fprintf(f, "id=FUNCTION, nb childs=%d, name=%s\n", nc, node->func->name);
        scriptFuncDump(f, node->func, indent + 5);
      } else {
        fprintf(f, "id=FUNCTION, nb childs=%d, ##undefine function field\n", nc);
      }
      break;
    case SYNT_IDENTIFIER: fprintf(f, "id=IDENTIFIER, nb childs=%d, name=%s\n", nc, node->text); break;
    case SYNT_BOOL_CONST: fprintf(f, "id=BOOL_CONST, nb childs=%d, value=%d\n", nc, node->intValue); break;
    case SYNT_CHAR_CONST: fprintf(f, "id=CHAR_CONST, nb childs=%d, value='%c'\n", nc, node->charValue); break;
    case SYNT_INT_CONST: fprintf(f, "id=INT_CONST, nb childs=%d, value=%d\n", nc, node->intValue); break;
    case SYNT_FLOAT_CONST:
      fprintf(f, "id=FLOAT_CONST, nb childs=%d, value=%g\n", nc, (double)node->floatValue);
      break;
    case SYNT_STRING_CONST:
      fprintf(f, "id=STRING_CONST, nb childs=%d, value=\"", nc);
      dumpEscapedText(f, node->text);
      fputs("\"\n", f);
      break;
    case SYNT_CALL: fprintf(f, "id=CALL, nb childs=%d, funcName=%s\n", nc, node->text); break;
    case SYNT_OBJ_CALL: fprintf(f, "id=OBJ_CALL, nb childs=%d, funcName=%s\n", nc, node->text); break;
    case SYNT_NEW:
    case SYNT_NEW_ARRAY:
      fprintf(f, "id=%s, nb childs=%d, type=%s\n", syntKindName(node->kind), nc,
              node->type ? node->type->name : "(null)");
      break;
    // Kinds that carry nothing but children end up here.
    default: {
      const char *name = syntKindName(node->kind);
      if (name)
        fprintf(f, "id=%s, nb childs=%d\n", name, nc);
      else
        fprintf(f, "id=%d, nb childs=%d\n", node->kind, nc);
      break;
    }
  }
  // Flushed before going down, so that the trace already holds this node if the program dies
  // further on.
  fflush(f);
  for (int i = 0; i < nc; i++)
    syntTreeDump(f, node->children[i], indent + 2);
}
