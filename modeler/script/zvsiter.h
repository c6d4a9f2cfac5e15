// The script's containers: typed iterators over collections the host owns,
// and typed dynamic arrays and lists the script owns.  Every element is one
// word, so one host function per operation serves every element type.  All
// three records live in the context's heap; a script holds them as handles
// (VM_KIND_ITERATOR, VM_KIND_DARRAY, VM_KIND_LIST), and every builtin refuses
// a forged or stale one with a run-time error.
#pragma once

#include <stdint.h>

#include "vmheap.h"

struct listDef;
struct scriptContextDef;
struct vmStateDef;

enum {
  ITER_RECORDS = 0,     // elements: addresses of stride-byte records from base
  ITER_POINTERS = 1,    // elements: the words of ptrArray
  ITER_LIST = 2,        // elements: the items of the nodes from head
  ITER_BYTES = 3,       // unsigned bytes
  ITER_SHORTS = 4,      // signed 16-bit values
  ITER_INTS = 5,        // words
  ITER_OWNED_LIST = 6,  // as ITER_LIST; the nodes are freed with the iterator
};

struct iteratorDef {
  int kind;             // ITER_RECORDS .. ITER_OWNED_LIST
  int *countPtr;        // the host's own count, read at every use; NULL: count
  int count;            // fixed count when countPtr is NULL
  int stride;           // bytes between elements (records; 1, 2, 4 for the number kinds)
  void *base;           // first element (records and number kinds)
  void **ptrArray;      // ITER_POINTERS
  int position;         // current index of the array kinds
  listDef *head;        // list kinds
  listDef *current;     // list kinds
  int elemKind;         // handle kind of elements that are host addresses (records, pointers,
                        // list items); VM_KIND_NONE: list items are words themselves
  void **baseRef;       // the host's pointer to its array, read at every use, so the iterator
                        // follows an array that is reallocated; NULL: base / ptrArray
  int baseSkip;         // bytes from a non-NULL pointer read through baseRef to the array
                        // (an array that follows a header in its block)
  void *owner;          // a heap block holding countPtr and baseRef (headRef and changesRef);
                        // once it is freed the iterator is empty; NULL: none
  int32_t ownerWord;    // a handle of owner: it dies with the block, so a new block at the
                        // same address is never taken for it
  int ownerKind;        // the handle kind of owner (VM_KIND_BLOCK for a heap block; a host
                        // record whose handles the host revokes when it dies)
  listDef **headRef;    // list kinds: the host's pointer to its first node, read at every use;
                        // NULL: head
  int *changesRef;      // with headRef: the host's count of changes to its list; NULL: none
  int changesSeen;      // *changesRef when current was last known to be a node of the list
  int heapBacked;       // the array is a heap block of the context: every read is checked
                        // against the block, so a released array reads as an error
};

struct dArrayDef {
  int count;            // elements
  int32_t *items;       // heap block of count words
  int current;          // current index
};

struct typedListDef {
  int count;            // elements
  listDef *head;        // first node; items are the element words
  listDef *current;     // current node or NULL
  int changes;          // moves on at every change of the nodes, for the iterators lent over them
};

// Host constructors of iterators (in the context's heap, position 0).  The
// element kind is the handle kind the script receives, as lent handles (the
// host's records: the script may not free them), for records, pointers
// and list items (records and pointers without one read as 0; list items
// without one are words themselves).  NULL when the heap refuses; the owned
// list's nodes are then freed.
iteratorDef *iteratorNewList(scriptContextDef *ctx, listDef *list, int elemKind);
iteratorDef *iteratorNewOwnedList(scriptContextDef *ctx, listDef *list, int elemKind);
iteratorDef *iteratorNewPtrArray(scriptContextDef *ctx, int *countPtr, int count, void **array, int elemKind);
iteratorDef *iteratorNewRecArray(scriptContextDef *ctx, int *countPtr, int count, int stride, void *base,
                                 int elemKind);
iteratorDef *iteratorNewByteArray(scriptContextDef *ctx, int *countPtr, int count, unsigned char *base);
iteratorDef *iteratorNewShortArray(scriptContextDef *ctx, int *countPtr, int count, short *base);
iteratorDef *iteratorNewIntArray(scriptContextDef *ctx, int *countPtr, int count, int *base);

// Makes an array iterator read the array through the host's own pointer to
// it (baseRef, which may lie at a 4-byte boundary only), so it follows
// reallocation; owner, when not NULL, is the
// record that holds countPtr and baseRef, a heap block or a host record of
// ownerKind whose handles the host revokes when it dies: the iterator reads
// nothing once that handle is gone.  The array starts baseSkip bytes after
// the pointer read (none while it is NULL).  Returns it.
iteratorDef *iteratorFollow(scriptContextDef *ctx, iteratorDef *it, void **baseRef, void *owner,
                            int ownerKind = VM_KIND_BLOCK, int baseSkip = 0);

// Makes a list iterator read the list through the host's own pointer to its
// first node (headRef), held in the heap block owner, so the script may
// change or free the list while it walks it: once owner is freed the
// iterator is empty; when the current node has left the list the iterator
// reports "Iterator over a released list" and ends.  changesRef, when not
// NULL, is the host's count of changes to the list (the current node is only
// looked for in the list after a change).  Returns it.
iteratorDef *iteratorFollowList(scriptContextDef *ctx, iteratorDef *it, listDef **headRef, int *changesRef,
                                void *owner);

// A new dynamic array of count zeroed words (a negative count gives 0), in
// the context's heap; NULL when the heap refuses.
dArrayDef *dArrayNew(scriptContextDef *ctx, int count);

// A new empty typed list in the context's heap.
typedListDef *typedListNew(scriptContextDef *ctx);

// The words a script receives for these records (0 for NULL).
int32_t iteratorWord(scriptContextDef *ctx, iteratorDef *it);
int32_t dArrayWord(scriptContextDef *ctx, dArrayDef *a);
int32_t typedListWord(scriptContextDef *ctx, typedListDef *l);

// The builtins: one host function per operation for every element type
// (argument words in declaration order; the container first).
int32_t iteratorFreeOp(scriptContextDef *ctx, const int32_t *args);
int32_t iteratorMoveFirstOp(scriptContextDef *ctx, const int32_t *args);
int32_t iteratorMoveNextOp(scriptContextDef *ctx, const int32_t *args);
int32_t iteratorIsLastOp(scriptContextDef *ctx, const int32_t *args);
int32_t iteratorGetCurrentElemOp(scriptContextDef *ctx, const int32_t *args);
int32_t iteratorGetNumElemsOp(scriptContextDef *ctx, const int32_t *args);
int32_t iteratorNthElemOp(scriptContextDef *ctx, const int32_t *args);

int32_t dArrayNewOp(scriptContextDef *ctx, const int32_t *args);
int32_t dArrayFreeOp(scriptContextDef *ctx, const int32_t *args);
int32_t dArrayResizeOp(scriptContextDef *ctx, const int32_t *args);
int32_t dArrayMoveFirstOp(scriptContextDef *ctx, const int32_t *args);
int32_t dArrayMoveNextOp(scriptContextDef *ctx, const int32_t *args);
int32_t dArrayIsLastOp(scriptContextDef *ctx, const int32_t *args);
int32_t dArrayGetCurrentElemOp(scriptContextDef *ctx, const int32_t *args);
int32_t dArrayGetNumElemsOp(scriptContextDef *ctx, const int32_t *args);
int32_t dArrayGetNthElemOp(scriptContextDef *ctx, const int32_t *args);
int32_t dArraySetNthElemOp(scriptContextDef *ctx, const int32_t *args);

int32_t typedListNewOp(scriptContextDef *ctx, const int32_t *args);
int32_t typedListFreeOp(scriptContextDef *ctx, const int32_t *args);
int32_t typedListAddElemOp(scriptContextDef *ctx, const int32_t *args);
int32_t typedListDelElemOp(scriptContextDef *ctx, const int32_t *args);
int32_t typedListMoveFirstOp(scriptContextDef *ctx, const int32_t *args);
int32_t typedListMoveNextOp(scriptContextDef *ctx, const int32_t *args);
int32_t typedListIsLastOp(scriptContextDef *ctx, const int32_t *args);
int32_t typedListCurrentElemOp(scriptContextDef *ctx, const int32_t *args);
int32_t typedListNumElemsOp(scriptContextDef *ctx, const int32_t *args);
int32_t typedListGetNthElemOp(scriptContextDef *ctx, const int32_t *args);
int32_t typedListRmNthElemOp(scriptContextDef *ctx, const int32_t *args);
int32_t typedListElemPosOp(scriptContextDef *ctx, const int32_t *args);
int32_t typedListInvertOp(scriptContextDef *ctx, const int32_t *args);

// Debugger texts of the three records, in static 256-character buffers:
// "%s = NULL" for NULL, else the label and the counts.
const char *iteratorPrintRecord(const char *label, const iteratorDef *it, scriptContextDef *ctx);
const char *dArrayPrintRecord(const char *label, const dArrayDef *a);
const char *typedListPrintRecord(const char *label, const typedListDef *l);
// The printers of the declared types: the value is resolved through the
// print context (scrctx.h); a word that names no record prints as NULL.
const char *iteratorPrint(const char *label, int value);
const char *dArrayPrint(const char *label, int value);
const char *typedListPrint(const char *label, int value);

// The families for element type T: the type "TIterator", "TDArray" or
// "TList" with its printer, then its functions (no descriptions), bound to
// the builtins above.
void scriptDeclareIterator(scriptContextDef *ctx, const char *T);
void scriptDeclareDArray(scriptContextDef *ctx, const char *T);
void scriptDeclareList(scriptContextDef *ctx, const char *T);
// Each family's documentation section, then the family for bool, int, float
// and string.  The compile driver calls iterators, lists, dynamic arrays.
void iteratorsDeclare(scriptContextDef *ctx);
void listsDeclare(scriptContextDef *ctx);
void dArraysDeclare(scriptContextDef *ctx);
