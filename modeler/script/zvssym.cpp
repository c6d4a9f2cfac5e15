// Compiler symbol tables and the compile trace stream.
#include "zvssym.h"

#include <stdlib.h>
#include <string.h>

#include <string>
#include <unordered_map>

#include "list.h"
#include "zvmem.h"
#include "zvsbind.h"
#include "zvscan.h"
#include "zvserror.h"
#include "zvsint.h"

namespace {

// Collects what the parser declares into tables of types, globals and functions, which the lookups
// then search. Names, members, parameters and locals wait in pending lists until the declaration
// that owns them is complete: names get a type first, then the declare functions or scriptFuncNew
// move the entries into a record. Everything is shared static state, so one compile runs at a
// time, and compileTablesInit must come first to empty the tables and add the basic types. Records
// own their names and arrays but only borrow pointers to types. An optional trace stream receives
// a dump of the result.
listDef *types = NULL;
listDef *globals = NULL;
listDef *funcs = NULL;
// funcs by name, the newest of a name (the first the list gives): a script
// of n functions is then looked up in time linear in n.
std::unordered_map<std::string, scriptFuncDef *> funcIndex;
// Owned strings still without a type; for an enum they are the value names themselves.
listDef *pendingNames = NULL;
// Grows over all the member declarations of one struct or union, until takeMembers empties it.
listDef *pendingMembers = NULL;
// Used by both functions and function types, and checked when a local is declared.
listDef *pendingParams = NULL;
// Gathers a function's locals before its record exists; scriptFuncNew takes them.
listDef *pendingLocals = NULL;

struct memberEntryDef {
  char *name;  // owned
  scriptTypeDef *type;
};

// NULL while there is no trace.
FILE *trace = NULL;
int traceOwned = 0;  // trace was opened here and is closed here
std::string traceFolder;
// Read only by compileTablesInit, so a change takes effect at the next compile.
int traceEnabled = 1;

void freeType(void *t) { scriptTypeFree((scriptTypeDef *)t); }
void freeVar(void *v) { scriptVarFree((scriptVarDef *)v); }
void freeFunc(void *f) { scriptFuncFree((scriptFuncDef *)f); }
void freeName(void *n) { memFree(n); }
// The type is not freed, because it belongs to the types list.
void freeMember(void *item)
{
  memberEntryDef *m = (memberEntryDef *)item;
  memFree(m->name);
  memFree(m);
}

// The index holds borrowed function pointers and must be emptied along with funcs, or lookups
// would return freed records.
void freeAll()
{
  listFreeWith(&types, freeType);
  listFreeWith(&globals, freeVar);
  listFreeWith(&funcs, freeFunc);
  funcIndex.clear();
  listFreeWith(&pendingNames, freeName);
  listFreeWith(&pendingMembers, freeMember);
  listFreeWith(&pendingParams, freeVar);
  listFreeWith(&pendingLocals, freeVar);
}

// fmt must hold exactly one %s. The text is cut to 127 characters, and the line reported is the
// scanner's current one.
void report(int isError, const char *fmt, const char *name)
{
  char buf[128];
  snprintf(buf, sizeof buf, fmt, name ? name : "(null)");
  if (isError)
    compileErrorAdd(buf, yylineno);
  else
    compileWarningAdd(buf, yylineno);
}

// A type of that name exists: warn, discard what the declaration collected
// and hand back the existing type.
scriptTypeDef *duplicateType(const char *name)
{
  // With no such type the pending lists stay untouched, since the caller still needs them for the
  // new type.
  scriptTypeDef *t = scriptTypeFind(name);
  if (!t)
    return NULL;
  report(0, "Type %s is already defined.", name);
  declPendingClear();
  // declPendingClear leaves parameters alone, so those of a repeated function type are dropped
  // here. Otherwise the next function would take them.
  listFreeWith(&pendingParams, freeVar);
  return t;
}

// The types list owns the new record; the returned pointer is borrowed.
scriptTypeDef *addType(const char *name, int kind, int size)
{
  scriptTypeDef *t = scriptTypeNew(name, kind, size);
  if (t)
    listAdd(&types, t);
  return t;
}

// Fills members from pendingMembers (newest first) back to front, so the
// arrays hold source order; the entries are consumed.
void takeMembers(scriptTypeDef *t)
{
  int n = listCount(pendingMembers);
  t->memberCount = n;
  if (n) {
    t->memberNames = (char **)memCalloc(n, sizeof(char *));
    t->memberTypes = (scriptTypeDef **)memCalloc(n, sizeof(scriptTypeDef *));
  }
  int i = n;
  for (listDef *l = pendingMembers; l; l = l->next) {
    memberEntryDef *m = (memberEntryDef *)l->item;
    --i;
    t->memberNames[i] = m->name;
    t->memberTypes[i] = m->type;
    // The type now owns the string; clearing the entry keeps freeMember from freeing it below.
    m->name = NULL;
  }
  listFreeWith(&pendingMembers, freeMember);
}

// 5 becomes 8, while 8 stays 8.
int roundUp4(int n) { return (n + 3) & ~3; }

const char *typeName(scriptTypeDef *t) { return t && t->name ? t->name : "(null)"; }

// Moves a pending variable list (newest first) into an array in list order
// reversed, i.e. filled from the back.
scriptVarDef **takeVars(listDef **list, int *count)
{
  int n = listCount(*list);
  *count = n;
  // sized to a power of two: the code generator appends its temporaries
  // and grows the array when the count reaches one
  int cap = 1;
  // Five variables get room for 8, four get exactly 4.
  while (cap < n)
    cap *= 2;
  scriptVarDef **a = n ? (scriptVarDef **)memCalloc(cap, sizeof(scriptVarDef *)) : NULL;
  if (n && !a) {
    // The variables are dropped even on failure, so they cannot leak into the next declaration.
    listFreeWith(list, freeVar);
    *count = 0;
    return NULL;
  }
  int i = n;
  for (listDef *l = *list; l; l = l->next)
    a[--i] = (scriptVarDef *)l->item;
  // Frees the list nodes only; the variables live on in the array.
  listFree(list);
  return a;
}

scriptVarDef *findVar(listDef *l, const char *name) { return zvsFindNamed<scriptVarDef>(l, name); }

}  // namespace

// Adds in 64 bits, so two large ints cannot overflow before the limit is applied: 90 and 20 with a
// max of 100 give 100.
int scriptSizeAdd(int a, int b, int max)
{
  int64_t sum = (int64_t)a + b;
  return sum > max ? max : (int)sum;
}

// ---- trace stream ----

void compileTraceSetFolder(const char *folder) { traceFolder = folder ? folder : ""; }

void compileTraceEnable(int enabled) { traceEnabled = enabled ? 1 : 0; }

FILE *compileTrace() { return trace; }

// A redirected stream is only forgotten, since its opener must close it.
void compileTraceClose()
{
  if (trace && traceOwned)
    fclose(trace);
  trace = NULL;
  traceOwned = 0;
}

// The caller keeps ownership of f. compileTablesInit drops the redirection, so this has to be
// called after it.
void compileTraceRedirect(FILE *f)
{
  compileTraceClose();
  trace = f;
}

// ---- lifecycle ----

void compileTablesInit()
{
  // The old stream must be closed before the same path may be opened again for writing.
  compileTraceClose();
  if (traceEnabled) {
    std::string path = traceFolder.empty() ? std::string("compile.dbg") : traceFolder + "/compile.dbg";
    // If the file cannot be opened, trace stays NULL and the compile goes on without one.
    trace = fopen(path.c_str(), "w");
    traceOwned = trace != NULL;
  }
  freeAll();
  // The basic types go in after the tables are emptied. Each takes one 4-byte word, char and bool
  // included.
  addType("bool", TYPE_BOOL, 4);
  addType("char", TYPE_CHAR, 4);
  addType("int", TYPE_INT, 4);
  addType("float", TYPE_FLOAT, 4);
}

// Leaves the trace stream and its settings as they are, unlike compileTablesReset.
void compileTablesFree() { freeAll(); }

// The caller becomes the owner and must free the types. Globals and functions still in the tables
// keep pointing at them, and type lookups find nothing until the next compileTablesInit.
listDef *scriptTypesDetach()
{
  listDef *l = types;
  types = NULL;
  return l;
}

void compileTablesReset()
{
  freeAll();
  compileTraceClose();
  traceFolder.clear();
  traceEnabled = 1;
}

// ---- records ----

scriptTypeDef *scriptTypeNew(const char *name, int kind, int size)
{
  // The record has to start zeroed, because scriptTypeFree goes by its counts and array pointers
  // even when no declaration filled them.
  scriptTypeDef *t = (scriptTypeDef *)memCalloc(1, sizeof(scriptTypeDef));
  if (!t)
    return NULL;
  t->name = memStrdup(name ? name : "");
  t->kind = kind;
  t->size = size;
  return t;
}

// Member, element, parent, return and parameter types are other entries of the table, so only the
// arrays that point to them are freed.
void scriptTypeFree(scriptTypeDef *t)
{
  if (!t)
    return;
  memFree(t->name);
  for (int i = 0; i < t->memberCount; i++)
    if (t->memberNames[i])
      memFree(t->memberNames[i]);
  if (t->memberNames)
    memFree(t->memberNames);
  if (t->memberTypes)
    memFree(t->memberTypes);
  for (int i = 0; i < t->valueCount; i++)
    memFree(t->valueNames[i]);
  if (t->valueNames)
    memFree(t->valueNames);
  if (t->paramTypes)
    memFree(t->paramTypes);
  memFree(t);
}

// Copies the name and borrows the type. The pending-name functions build their records directly
// instead, to take over a string without copying it.
scriptVarDef *scriptVarNew(const char *name, scriptTypeDef *type, int kind, int line)
{
  scriptVarDef *v = (scriptVarDef *)memCalloc(1, sizeof(scriptVarDef));
  if (!v)
    return NULL;
  v->name = memStrdup(name ? name : "");
  v->type = type;
  v->kind = kind;
  v->line = line;
  return v;
}

void scriptVarFree(scriptVarDef *v)
{
  if (!v)
    return;
  memFree(v->name);
  memFree(v);
}

// Does not touch funcIndex, so a function still in the table must go through freeAll.
void scriptFuncFree(scriptFuncDef *f)
{
  if (!f)
    return;
  memFree(f->name);
  for (int i = 0; i < f->paramCount; i++)
    scriptVarFree(f->params[i]);
  if (f->params)
    memFree(f->params);
  for (int i = 0; i < f->varCount; i++)
    scriptVarFree(f->vars[i]);
  if (f->vars)
    memFree(f->vars);
  memFree(f);
}

// ---- grammar actions ----

scriptTypeDef *declareExternType(const char *name)
{
  // An existing type of the name is returned whatever its kind.
  scriptTypeDef *t = duplicateType(name);
  return t ? t : addType(name, TYPE_EXTERN, 4);
}

// A repeated name returns the existing type and leaves its parent unchanged.
scriptTypeDef *declareExternSubtype(const char *name, scriptTypeDef *parent)
{
  scriptTypeDef *t = duplicateType(name);
  if (t)
    return t;
  t = addType(name, TYPE_EXTERN, 4);
  if (t) {
    t->isSubtype = 1;
    t->parentType = parent;
  }
  return t;
}

scriptTypeDef *declareStructType(const char *name)
{
  scriptTypeDef *t = duplicateType(name);
  if (t)
    return t;
  t = addType(name, TYPE_STRUCT, 0);
  if (!t)
    return NULL;
  takeMembers(t);
  // Each member is rounded up to whole words before adding, so sizes 4 and 12 give 16. A member
  // without a type adds nothing, and the total stops at the limit.
  for (int i = 0; i < t->memberCount; i++)
    t->size = scriptSizeAdd(t->size, roundUp4(t->memberTypes[i] ? t->memberTypes[i]->size : 0),
                            SCRIPT_TYPE_SIZE_MAX);
  return t;
}

scriptTypeDef *declareUnionType(const char *name)
{
  scriptTypeDef *t = duplicateType(name);
  if (t)
    return t;
  t = addType(name, TYPE_UNION, 0);
  if (!t)
    return NULL;
  takeMembers(t);
  // Members share the same storage, so the largest sets the size: 4 and 12 give 12.
  for (int i = 0; i < t->memberCount; i++)
    if (t->memberTypes[i] && t->memberTypes[i]->size > t->size)
      t->size = t->memberTypes[i]->size;
  return t;
}

scriptTypeDef *declareEnumType(const char *name)
{
  scriptTypeDef *t = duplicateType(name);
  if (t)
    return t;
  t = addType(name, TYPE_ENUM, 4);
  if (!t)
    return NULL;
  int n = listCount(pendingNames);
  t->valueCount = n;
  if (n)
    t->valueNames = (char **)memCalloc(n, sizeof(char *));
  // The list is newest first, so filling from the back restores source order: for red, green,
  // blue, the last slot gets blue and slot 0 gets red.
  int i = n;
  for (listDef *l = pendingNames; l; l = l->next)
    t->valueNames[--i] = (char *)l->item;
  // The strings now belong to the type, so only the nodes are freed.
  listFree(&pendingNames);
  return t;
}

scriptTypeDef *declareArrayType(const char *name, scriptTypeDef *elemType, int count)
{
  scriptTypeDef *t = duplicateType(name);
  if (t)
    return t;
  int size = 4;  // an open array is a reference
  if (count >= 0) {
    // The product is made in 64 bits, so a large count reaches the limit instead of overflowing.
    int64_t bytes = (int64_t)count * (elemType ? elemType->size : 0);
    size = bytes > SCRIPT_TYPE_SIZE_MAX ? SCRIPT_TYPE_SIZE_MAX : (int)bytes;
  }
  t = addType(name, TYPE_ARRAY, size);
  if (t) {
    t->elemType = elemType;
    // A negative count is stored as given and marks the array as open.
    t->elemCount = count;
  }
  return t;
}

// Keeps only the parameter types, in source order; the names and by-reference marks go with the
// freed variables.
scriptTypeDef *declareFunctionType(const char *name, scriptTypeDef *returnType)
{
  scriptTypeDef *t = duplicateType(name);
  if (t)
    return t;
  t = addType(name, TYPE_FUNCTION, 0);
  if (!t)
    return NULL;
  t->returnType = returnType;
  int n = 0;
  scriptVarDef **params = takeVars(&pendingParams, &n);
  t->paramCount = n;
  if (n)
    t->paramTypes = (scriptTypeDef **)memCalloc(n, sizeof(scriptTypeDef *));
  for (int i = 0; i < n; i++) {
    t->paramTypes[i] = params[i]->type;
    scriptVarFree(params[i]);
  }
  if (params)
    memFree(params);
  return t;
}

// Reuses a type only when element type and count both match. A name held by a different type goes
// on to declareArrayType, which warns and returns the existing one.
scriptTypeDef *arrayTypeGet(const char *name, scriptTypeDef *elemType, int count)
{
  scriptTypeDef *t = scriptTypeFind(name);
  if (t && t->elemType == elemType && t->elemCount == count)
    return t;
  return declareArrayType(name, elemType, count);
}

scriptTypeDef *arrayTypeFor(scriptTypeDef *elemType, int count)
{
  // element names are bounded by the scanner's identifiers; the buffer is
  // sized for a long one and snprintf cuts anything longer
  char buf[256];
  // The generated name is the lookup key, so equal arrays share one type: int with count 3 gives
  // int[3], and that type with count 2 gives int[3][2].
  if (count < 0)
    snprintf(buf, sizeof buf, "%s[]", typeName(elemType));
  else
    snprintf(buf, sizeof buf, "%s[%d]", typeName(elemType), count);
  return arrayTypeGet(buf, elemType, count);
}

void declPendingName(const char *name) { listAdd(&pendingNames, memStrdup(name ? name : "")); }

void declMembersAdd(scriptTypeDef *type)
{
  // pendingNames is newest first: reversing gives source order
  listReverse(&pendingNames);
  // For int a, b this adds a and then b, leaving b in front like the rest of pendingMembers;
  // takeMembers later turns the whole list around.
  for (listDef *l = pendingNames; l; l = l->next) {
    memberEntryDef *m = (memberEntryDef *)memCalloc(1, sizeof(memberEntryDef));
    if (!m) {
      // The node is freed below, so a name without an entry must be released here.
      memFree(l->item);
      continue;
    }
    m->name = (char *)l->item;
    m->type = type;
    listAdd(&pendingMembers, m);
  }
  listFree(&pendingNames);
}

// Pending parameters and locals stay, since they belong to the function being parsed.
void declPendingClear()
{
  listFreeWith(&pendingNames, freeName);
  listFreeWith(&pendingMembers, freeMember);
}

// Takes over the strings of pendingNames and does not check for a name already declared.
void globalVarsAdd(scriptTypeDef *type, int line)
{
  for (listDef *l = pendingNames; l; l = l->next) {
    scriptVarDef *v = (scriptVarDef *)memCalloc(1, sizeof(scriptVarDef));
    if (!v) {
      memFree(l->item);
      continue;
    }
    v->name = (char *)l->item;
    v->type = type;
    v->kind = VAR_GLOBAL;
    v->line = line;
    listAdd(&globals, v);
  }
  listFree(&pendingNames);
}

void globalVarAdd(const char *name, scriptTypeDef *type, int line)
{
  scriptVarDef *v = scriptVarNew(name, type, VAR_GLOBAL, line);
  if (v)
    listAdd(&globals, v);
}

void localVarsAdd(scriptTypeDef *type, int line)
{
  // Newest first, so for int a, b the variable b is added before a, and takeVars puts b at the
  // lower index.
  for (listDef *l = pendingNames; l; l = l->next) {
    char *name = (char *)l->item;
    // Tested inside the loop, so int a, a is caught too: the first is already in pendingLocals.
    // Only the repeated name is dropped; the others are still declared.
    if (localVarCheckDup(name)) {
      memFree(name);
      continue;
    }
    scriptVarDef *v = (scriptVarDef *)memCalloc(1, sizeof(scriptVarDef));
    if (!v) {
      memFree(name);
      continue;
    }
    v->name = name;
    v->type = type;
    v->kind = VAR_LOCAL;
    v->line = line;
    listAdd(&pendingLocals, v);
  }
  listFree(&pendingNames);
}

// Returns 1 once it has reported an error, and 0 when the name is free or NULL.
int localVarCheckDup(const char *name)
{
  if (!name)
    return 0;
  if (findVar(pendingLocals, name)) {
    report(1, "Local variable %s is already defined.", name);
    return 1;
  }
  if (findVar(pendingParams, name)) {
    report(1, "Local variable %s is already defined as a parameter.", name);
    return 1;
  }
  return 0;
}

// Adds without checking for duplicates, unlike localVarsAdd; a caller that needs the check calls
// localVarCheckDup first.
void localVarAdd(const char *name, scriptTypeDef *type, int line)
{
  scriptVarDef *v = scriptVarNew(name, type, VAR_LOCAL, line);
  if (v)
    listAdd(&pendingLocals, v);
}

void paramAdd(scriptTypeDef *type, const char *name, int byRef)
{
  // A repeated parameter is reported but still added, so count and positions match the
  // declaration.
  if (name && findVar(pendingParams, name))
    report(1, "Parameter %s is already defined.", name);
  scriptVarDef *v = scriptVarNew(name, type, VAR_PARAM, 0);
  if (!v)
    return;
  v->byRef = byRef ? 1 : 0;
  listAdd(&pendingParams, v);
}

// Empties pendingParams and pendingLocals even when the name is a duplicate, so the next function
// starts clean. The new record is kept next to the old one.
scriptFuncDef *scriptFuncNew(const char *name, scriptTypeDef *returnType, int isExtern)
{
  if (name && scriptFuncFind(name))
    report(1, "Function %s is already defined.", name);
  scriptFuncDef *f = (scriptFuncDef *)memCalloc(1, sizeof(scriptFuncDef));
  if (!f)
    return NULL;
  f->name = memStrdup(name ? name : "");
  f->returnType = returnType;
  f->isExtern = isExtern ? 1 : 0;
  f->params = takeVars(&pendingParams, &f->paramCount);
  f->vars = takeVars(&pendingLocals, &f->varCount);
  // Bound only once name, return type and parameters are in place.
  if (f->isExtern)
    builtinBind(f);
  // Replaces an older entry of the same name, so lookups find the latest definition.
  if (listAdd(&funcs, f))
    funcIndex[f->name] = f;
  return f;
}

// ---- lookups ----

scriptTypeDef *scriptTypeFind(const char *name) { return zvsFindNamed<scriptTypeDef>(types, name); }

int scriptTypeCount() { return listCount(types); }

scriptTypeDef *scriptTypeNth(int i) { return i < 0 ? NULL : (scriptTypeDef *)listNth(&types, i); }

// The offset is the sum of the sizes before the member: with sizes 4, 12 and 4 the third starts at
// 16. Gives -1 for an unknown member or a type that is not a struct, unions included.
int structMemberOffset(scriptTypeDef *type, const char *member)
{
  if (!type || type->kind != TYPE_STRUCT || !member)
    return -1;
  int offset = 0;
  for (int i = 0; i < type->memberCount; i++) {
    if (strcmp(type->memberNames[i], member) == 0)
      return offset;
    offset = scriptSizeAdd(offset, type->memberTypes[i] ? type->memberTypes[i]->size : 0, SCRIPT_TYPE_SIZE_MAX);
  }
  return -1;
}

// NULL means no such member, no struct, or a member declared without a type.
scriptTypeDef *structMemberType(scriptTypeDef *type, const char *member)
{
  if (!type || type->kind != TYPE_STRUCT || !member)
    return NULL;
  for (int i = 0; i < type->memberCount; i++)
    if (strcmp(type->memberNames[i], member) == 0)
      return type->memberTypes[i];
  return NULL;
}

// line appears only in the text of the warning for a NULL name; the warning itself is placed at
// the scanner's line.
scriptVarDef *globalVarFind(const char *name, int line)
{
  if (!name) {
    char buf[256];
    snprintf(buf, sizeof buf, "getGlobalVariable with NULL name at line %d", line);
    compileWarningAdd(buf, yylineno);
    return NULL;
  }
  return findVar(globals, name);
}

scriptVarDef *localVarFind(scriptFuncDef *func, const char *name, int line)
{
  if (!func)
    return NULL;
  if (!name) {
    char buf[256];
    // The name is cut to 128 characters so that the line number still fits in the buffer.
    snprintf(buf, sizeof buf, "getLocalVariable for func %.128s with NULL name at line %d", func->name, line);
    compileWarningAdd(buf, yylineno);
    return NULL;
  }
  // Parameters are searched first and so win over a local of the same name.
  for (int i = 0; i < func->paramCount; i++)
    if (strcmp(func->params[i]->name, name) == 0)
      return func->params[i];
  for (int i = 0; i < func->varCount; i++)
    if (strcmp(func->vars[i]->name, name) == 0)
      return func->vars[i];
  return NULL;
}

int globalVarCount() { return listCount(globals); }

scriptVarDef *globalVarNth(int i) { return i < 0 ? NULL : (scriptVarDef *)listNth(&globals, i); }

int scriptFuncCount() { return listCount(funcs); }

scriptFuncDef *scriptFuncNth(int i) { return i < 0 ? NULL : (scriptFuncDef *)listNth(&funcs, i); }

scriptFuncDef *scriptFuncFind(const char *name)
{
  // A std::string key cannot be built from NULL, so this test must precede the lookup.
  if (!name)
    return NULL;
  auto at = funcIndex.find(name);
  return at == funcIndex.end() ? NULL : at->second;
}

const char *typeKindName(int kind)
{
  // The order must follow the kind numbers, which start at 1: kind 5 reads index 4, array.
  static const char *const names[] = {"bool", "char", "int", "float", "array",
                                      "struct", "union", "enum", "extern", "function"};
  if (kind < 1 || kind > 10)
    return "unknown type";
  return names[kind - 1];
}

// ---- trace ----

void scriptFuncDump(FILE *f, scriptFuncDef *func, int indent)
{
  if (!f || !func)
    return;
  // The empty string printed with width indent yields the leading spaces.
  fprintf(f, "%*s%s %s(", indent, "", func->isExtern ? "extern" : "script", func->name);
  // The format itself depends on byRef: a reference parameter gets a leading ampersand. Each entry
  // ends with a comma and space, the last included.
  for (int i = 0; i < func->paramCount; i++)
    fprintf(f, func->params[i]->byRef ? "&%s, " : "%s, ", typeName(func->params[i]->type));
  if (func->paramCount == 0)
    fprintf(f, "null");
  fprintf(f, ") -> %s\n", func->returnType ? func->returnType->name : "void");
  for (int i = 0; i < func->varCount; i++) {
    scriptVarDef *v = func->vars[i];
    // A plus sign marks the variable that holds the return value.
    fprintf(f, "%*s%s", indent, "", v->kind == VAR_RETURN ? "    +" : "    ");
    fprintf(f, v->byRef ? "var:%s of type *%s, scope=[%d, %d]\n" : "var:%s of type %s, scope=[%d, %d]\n", v->name,
            typeName(v->type), v->address, v->lastUse);
  }
}

void compileStateDump()
{
  FILE *f = trace;
  // Without a trace stream there is nowhere to write, so the dump is skipped.
  if (!f)
    return;
  fprintf(f, "#### State ###################################\n");
  fprintf(f, "\n  #### Type\n");
  for (listDef *l = types; l; l = l->next) {
    scriptTypeDef *t = (scriptTypeDef *)l->item;
    if (t->kind == TYPE_ARRAY)
      fprintf(f, "  type : %s of %s, nb elems=%d\n", t->name, typeName(t->elemType), t->elemCount);
    else
      fprintf(f, "  type : %s\n", t->name);
    fprintf(f, "    id : %s\n", typeKindName(t->kind));
    fprintf(f, "    size : %d\n", t->size);
    for (int i = 0; i < t->memberCount; i++)
      fprintf(f, "      field%d : %s of type %s\n", i, t->memberNames[i], typeName(t->memberTypes[i]));
    if (t->valueCount) {
      fprintf(f, "      values :\n");
      for (int i = 0; i < t->valueCount; i++)
        fprintf(f, "        %d : %s\n", i, t->valueNames[i]);
    }
    if (t->returnType)
      fprintf(f, "      return : %s\n", t->returnType->name);
    if (t->paramCount) {
      fprintf(f, "      params :\n");
      for (int i = 0; i < t->paramCount; i++)
        fprintf(f, "        %d : %s\n", i, typeName(t->paramTypes[i]));
    }
  }
  fprintf(f, "\n  #### Global Variales\n");
  for (listDef *l = globals; l; l = l->next) {
    scriptVarDef *v = (scriptVarDef *)l->item;
    fprintf(f, "  var : %s of type %s\n", v->name, typeName(v->type));
  }
  fprintf(f, "\n  #### Functions\n");
  int n = 0;
  for (listDef *l = funcs; l; l = l->next) {
    scriptFuncDef *fn = (scriptFuncDef *)l->item;
    // Builtins are left out and do not use up a number, so the numbering runs over script
    // functions alone.
    if (fn->isExtern)
      continue;
    fprintf(f, "%04d:", ++n);
    scriptFuncDump(f, fn, 2);
  }
  // The stream stays open, so flushing puts the dump into the file now instead of at the close.
  fflush(f);
}
