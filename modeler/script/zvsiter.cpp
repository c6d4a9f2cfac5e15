// Typed iterators, dynamic arrays and lists: records, host constructors and
// the builtins behind every element type's family.
#include "zvsiter.h"

#include <stdio.h>
#include <string.h>

#include <string>

#include "list.h"
#include "scrctx.h"
#include "zvsdecl.h"

namespace {

// The record functions below reach the heap and the handle table through this one VM state, so a
// block and the handle naming it belong to the same context.
vmStateDef *vmOf(scriptContextDef *ctx) { return &ctx->vm; }

// ---- iterators ----

void releaseIterator(vmStateDef *, void *p)
{
  // The kind is read when the finalizer runs, not when it is set, so iteratorNewOwnedList can turn
  // a plain list iterator into an owning one afterwards. For the other kinds the nodes or the
  // array stay with the host.
  iteratorDef *it = (iteratorDef *)p;
  if (it->kind == ITER_OWNED_LIST)
    listFree(&it->head);
}

// Common part of the constructors: the memset leaves the owner, baseRef, headRef, elemKind and
// position at zero, which means a fixed source read from its first element. Callers fill in the
// fields of their kind afterwards and must allow for NULL.
iteratorDef *iteratorMake(scriptContextDef *ctx, int kind, int *countPtr, int count, int stride, void *base)
{
  iteratorDef *it = (iteratorDef *)scriptHeapAlloc(ctx, sizeof(iteratorDef));
  if (!it)
    return NULL;
  memset(it, 0, sizeof *it);
  it->kind = kind;
  it->countPtr = countPtr;
  it->count = count;
  it->stride = stride;
  it->base = base;
  // Decided here from base alone. The pointer array constructor passes no base and so sets
  // heapBacked itself, and iteratorFollow sets it again for the pointer it follows.
  it->heapBacked = base && vmHeapIsBlock(vmOf(ctx), base);
  vmHeapSetFinalizer(vmOf(ctx), it, releaseIterator);
  return it;
}

// The host's pointer to its array, which a packed record may hold at a
// 4-byte boundary only.
void *refRead(void **ref)
{
  void *p;
  // Copied byte by byte because a plain load of a pointer at an unaligned address is undefined.
  memcpy(&p, ref, sizeof p);
  return p;
}

int isListKind(const iteratorDef *it) { return it->kind == ITER_LIST || it->kind == ITER_OWNED_LIST; }

// 0 once the block holding the host's count and pointers is freed.
int ownerAlive(scriptContextDef *ctx, const iteratorDef *it)
{
  // An iterator without an owner counts as alive, and its ownerWord is then not looked at.
  // Comparing the looked-up address with owner also refuses a word that now resolves to something
  // else.
  return !it->owner || vmHandlePeek(vmOf(ctx), it->ownerWord, it->ownerKind) == it->owner;
}

// First node of a list kind: NULL once the list is gone.
listDef *iterHead(scriptContextDef *ctx, const iteratorDef *it)
{
  // With headRef set, the head field is ignored, so nodes the host puts in front of the list are
  // seen at the next call. The owner is tested before headRef is read because headRef points into
  // the owner's block.
  if (!it->headRef)
    return it->head;
  return ownerAlive(ctx, it) ? *it->headRef : NULL;
}

// Makes sure the current node of a list kind is one of the list's before it
// is read: after the list is freed the iterator is at its end; after a change
// that took the current node away the script gets an error and the iterator
// is at its end too.  0 when current was dropped.
int iterCurrentCheck(scriptContextDef *ctx, iteratorDef *it)
{
  // A list without headRef is taken as fixed and is not searched. A NULL current also gives 1, so
  // callers still have to test current before reading it.
  if (!it->headRef || !it->current)
    return 1;
  // This must come before the reads of changesRef and headRef, which both lie in the owner. A
  // freed list ends the walk quietly, whereas a node lost from a living list raises an error.
  if (!ownerAlive(ctx, it)) {
    it->current = NULL;
    return 0;
  }
  // The short way: an unchanged count means that current is still a node of the list, so a walk
  // over an unchanged list does not search it at each step.
  if (it->changesRef && *it->changesRef == it->changesSeen)
    return 1;
  listDef *node = *it->headRef;
  // Only the address of current is compared; the node itself is not read, since it may already
  // have been freed. The search costs one pass over the list.
  while (node && node != it->current)
    node = node->next;
  if (!node) {
    it->current = NULL;
    vmError(vmOf(ctx), "Iterator over a released list");
    return 0;
  }
  // Remembering the count lets the next call take the short way again. Without changesRef the list
  // is searched on every call.
  if (it->changesRef)
    it->changesSeen = *it->changesRef;
  return 1;
}

int iterCount(scriptContextDef *ctx, const iteratorDef *it)
{
  if (isListKind(it))
    return listCount(iterHead(ctx, it));
  // countPtr may lie inside the owner, so the owner is tested before the count is read.
  if (!ownerAlive(ctx, it))
    return 0;
  int n = it->countPtr ? *it->countPtr : it->count;
  // A negative host count is taken as empty, which keeps the range tests of the callers valid.
  return n > 0 ? n : 0;
}

int32_t itemWord(scriptContextDef *ctx, void *item, int elemKind)
{
  // With a handle kind the item is a host address and is lent to the script as a handle. Without
  // one the pointer field carries the word itself, as wordItem stores it, and the cast takes it
  // out again.
  if (elemKind > 0)
    return vmHandleLend(vmOf(ctx), item, elemKind);
  return (int32_t)(intptr_t)item;
}

// Element i of an array kind as a script word; 0 outside the array.
int32_t iterArrayElem(scriptContextDef *ctx, const iteratorDef *it, int i)
{
  // The count is read afresh here, so an index that was valid before the host shrank its array now
  // gives 0 and is not read.
  if (i < 0 || i >= iterCount(ctx, it))
    return 0;
  // baseRef wins over both fixed addresses, so a followed array is found where it lies now.
  // Otherwise pointer arrays use ptrArray and the other kinds use base.
  void *base = it->baseRef ? refRead(it->baseRef) : it->kind == ITER_POINTERS ? (void *)it->ptrArray : it->base;
  if (!base)
    return 0;
  // Added only after the NULL test, since a NULL pointer plus a skip would look like a real
  // address.
  if (it->baseRef)
    base = (char *)base + it->baseSkip;
  int64_t stride = it->kind == ITER_POINTERS ? (int64_t)sizeof(void *) : it->stride;
  // A record is only lent by its address and not read here, so its first byte has to lie in the
  // block; the other kinds need the whole element there.
  int64_t size = it->kind == ITER_RECORDS ? 1 : stride;
  if (it->heapBacked) {
    // The array is a heap block: a freed or shrunk one is never read.
    int have = vmHeapBlockSize(vmOf(ctx), base);
    // Worked in 64 bits so that a large index times a large stride cannot overflow. For shorts in
    // an 8-byte block, element 3 ends at 3 * 2 + 2 = 8 and is read, while element 4 would end at
    // 10 and raises the error. A negative size also counts as released.
    if (have < 0 || (int64_t)i * stride + size > have) {
      vmError(vmOf(ctx), "Iterator over a released array");
      return 0;
    }
  }
  char *at = (char *)base + (int64_t)i * stride;
  switch (it->kind) {
    case ITER_RECORDS:
      // Addresses only ever cross as handles: without a kind there is none.
      return it->elemKind > 0 ? vmHandleLend(vmOf(ctx), at, it->elemKind) : 0;
    case ITER_POINTERS:
      return it->elemKind > 0 ? vmHandleLend(vmOf(ctx), *(void **)at, it->elemKind) : 0;
    case ITER_BYTES:
      return *(unsigned char *)at;
    case ITER_SHORTS: {
      // Copied rather than loaded because the array need not be aligned; returning it as int32_t
      // extends the sign, so the bytes of -1 arrive as -1 and not 65535.
      int16_t v;
      memcpy(&v, at, 2);
      return v;
    }
    default: {
      int32_t v;
      memcpy(&v, at, 4);
      return v;
    }
  }
}

// Resolves the container word that comes first in args. The result is NULL when the word is
// refused, and each builtin then returns its own neutral value.
iteratorDef *iterArg(scriptContextDef *ctx, const int32_t *args)
{
  return (iteratorDef *)vmHandleGet(vmOf(ctx), args[0], VM_KIND_ITERATOR);
}

// ---- dynamic arrays ----

void releaseDArray(vmStateDef *vm, void *p)
{
  // The words are a block of their own, apart from the record, so they have to be released with
  // it. The record itself is freed by whoever runs the finalizer.
  dArrayDef *a = (dArrayDef *)p;
  if (a->items)
    vmHeapFree(vm, a->items);
  a->items = NULL;
}

int32_t *zeroedWords(scriptContextDef *ctx, int count)
{
  // The limit of 2^26 words keeps the byte size within an int: (67108864 + 1) * 4 = 268435460.
  // Callers pass a count that is already clamped to 0 or more.
  if (count > (1 << 26))
    return NULL;
  // One spare word keeps an empty array's block a real one.
  int32_t *items = (int32_t *)scriptHeapAlloc(ctx, (count + 1) * 4);
  if (items)
    memset(items, 0, ((size_t)count + 1) * 4);
  return items;
}

dArrayDef *dArrayArg(scriptContextDef *ctx, const int32_t *args)
{
  return (dArrayDef *)vmHandleGet(vmOf(ctx), args[0], VM_KIND_DARRAY);
}

// ---- lists ----

void releaseList(vmStateDef *, void *p) { listFree(&((typedListDef *)p)->head); }

typedListDef *listArg(scriptContextDef *ctx, const int32_t *args)
{
  return (typedListDef *)vmHandleGet(vmOf(ctx), args[0], VM_KIND_LIST);
}

// The word is widened with its sign and narrowed again by itemOf, so -1 is stored as an all-ones
// pointer and comes back as -1. Searches for an element compare pointers made by this same cast,
// so equal words match.
void *wordItem(int32_t w) { return (void *)(intptr_t)w; }
// A missing node reads as 0, which a script cannot tell from a stored 0.
int32_t itemOf(const listDef *node) { return node ? (int32_t)(intptr_t)node->item : 0; }

// Counts from 0: n = 0 gives the head and n = 2 follows two links. A negative n or one past the
// end gives NULL.
listDef *nthNode(listDef *head, int n)
{
  if (n < 0)
    return NULL;
  while (head && n-- > 0)
    head = head->next;
  return head;
}

// The Free builtins: the record's finalizer releases what it owns.
int32_t freeHeld(scriptContextDef *ctx, int32_t word, int kind)
{
  // The kind is part of the lookup, so a word that names another sort of record frees nothing.
  if (void *p = vmHandleGet(vmOf(ctx), word, kind))
    scriptHeapFree(ctx, p);
  return 0;
}

// One buffer for each record type, so an iterator, an array and a list text can be held together,
// but a second text of the same type overwrites the first. Longer texts are cut by snprintf.
char printBuf[3][256];

}  // namespace

// ---- iterator constructors ----

iteratorDef *iteratorNewList(scriptContextDef *ctx, listDef *list, int elemKind)
{
  iteratorDef *it = iteratorMake(ctx, ITER_LIST, NULL, 0, 0, NULL);
  if (it) {
    // The walk starts on the first node at once, so a script need not call MoveFirst before its
    // first read.
    it->head = it->current = list;
    it->elemKind = elemKind;
  }
  return it;
}

iteratorDef *iteratorNewOwnedList(scriptContextDef *ctx, listDef *list, int elemKind)
{
  iteratorDef *it = iteratorNewList(ctx, list, elemKind);
  if (it)
    it->kind = ITER_OWNED_LIST;
  else
    listFree(&list);
  return it;
}

iteratorDef *iteratorNewPtrArray(scriptContextDef *ctx, int *countPtr, int count, void **array, int elemKind)
{
  iteratorDef *it = iteratorMake(ctx, ITER_POINTERS, countPtr, count, (int)sizeof(void *), NULL);
  if (it) {
    it->ptrArray = array;
    it->elemKind = elemKind;
    // iteratorMake saw a NULL base and left the flag 0, so the test is made here on the pointer
    // array.
    it->heapBacked = array && vmHeapIsBlock(vmOf(ctx), array);
  }
  return it;
}

iteratorDef *iteratorNewRecArray(scriptContextDef *ctx, int *countPtr, int count, int stride, void *base,
                                 int elemKind)
{
  iteratorDef *it = iteratorMake(ctx, ITER_RECORDS, countPtr, count, stride, base);
  if (it)
    it->elemKind = elemKind;
  return it;
}

iteratorDef *iteratorNewByteArray(scriptContextDef *ctx, int *countPtr, int count, unsigned char *base)
{
  // The number kinds need no element kind: their values go to the script as plain words, and
  // elemKind stays at zero.
  return iteratorMake(ctx, ITER_BYTES, countPtr, count, 1, base);
}

iteratorDef *iteratorNewShortArray(scriptContextDef *ctx, int *countPtr, int count, short *base)
{
  return iteratorMake(ctx, ITER_SHORTS, countPtr, count, 2, base);
}

iteratorDef *iteratorNewIntArray(scriptContextDef *ctx, int *countPtr, int count, int *base)
{
  return iteratorMake(ctx, ITER_INTS, countPtr, count, 4, base);
}

iteratorDef *iteratorFollow(scriptContextDef *ctx, iteratorDef *it, void **baseRef, void *owner, int ownerKind,
                            int baseSkip)
{
  // NULL passes straight through, so a constructor call can be wrapped in this one without a test
  // between them.
  if (!it)
    return NULL;
  it->baseRef = baseRef;
  it->baseSkip = baseSkip;
  it->owner = owner;
  it->ownerKind = ownerKind;
  // The handle is taken while the owner is alive; ownerAlive later looks this word up to learn
  // whether the owner still exists.
  it->ownerWord = vmHandleFor(vmOf(ctx), owner, ownerKind);
  it->heapBacked = baseRef && refRead(baseRef) && vmHeapIsBlock(vmOf(ctx), refRead(baseRef));
  return it;
}

iteratorDef *iteratorFollowList(scriptContextDef *ctx, iteratorDef *it, listDef **headRef, int *changesRef,
                                void *owner)
{
  // Array kinds come back unchanged, because they have no current node to follow.
  if (!it || !isListKind(it))
    return it;
  it->headRef = headRef;
  it->changesRef = changesRef;
  // The present count is the starting point, since current is set below to a node of the list as
  // it is now.
  it->changesSeen = changesRef ? *changesRef : 0;
  it->owner = owner;
  it->ownerKind = VM_KIND_BLOCK;
  it->ownerWord = vmHandleFor(vmOf(ctx), owner, VM_KIND_BLOCK);
  // Must come last: iterHead uses the headRef and the owner fields set above.
  it->head = it->current = iterHead(ctx, it);
  return it;
}

dArrayDef *dArrayNew(scriptContextDef *ctx, int count)
{
  if (count < 0)
    count = 0;
  dArrayDef *a = (dArrayDef *)scriptHeapAlloc(ctx, sizeof(dArrayDef));
  if (!a)
    return NULL;
  a->count = count;
  a->current = 0;
  // The items are a second block. If it is refused, the record is freed before its finalizer is
  // set, so a half-built array is never returned or finalized.
  a->items = zeroedWords(ctx, count);
  if (!a->items) {
    scriptHeapFree(ctx, a);
    return NULL;
  }
  vmHeapSetFinalizer(vmOf(ctx), a, releaseDArray);
  return a;
}

typedListDef *typedListNew(scriptContextDef *ctx)
{
  typedListDef *l = (typedListDef *)scriptHeapAlloc(ctx, sizeof(typedListDef));
  if (!l)
    return NULL;
  // Zero is the empty list: no nodes, no current node and both counts at 0.
  memset(l, 0, sizeof *l);
  vmHeapSetFinalizer(vmOf(ctx), l, releaseList);
  return l;
}

int32_t iteratorWord(scriptContextDef *ctx, iteratorDef *it) { return it ? vmHandleFor(vmOf(ctx), it, VM_KIND_ITERATOR) : 0; }
int32_t dArrayWord(scriptContextDef *ctx, dArrayDef *a) { return a ? vmHandleFor(vmOf(ctx), a, VM_KIND_DARRAY) : 0; }
int32_t typedListWord(scriptContextDef *ctx, typedListDef *l) { return l ? vmHandleFor(vmOf(ctx), l, VM_KIND_LIST) : 0; }

// ---- iterator builtins ----

int32_t iteratorFreeOp(scriptContextDef *ctx, const int32_t *args) { return freeHeld(ctx, args[0], VM_KIND_ITERATOR); }

int32_t iteratorMoveFirstOp(scriptContextDef *ctx, const int32_t *args)
{
  if (iteratorDef *it = iterArg(ctx, args)) {
    it->position = 0;
    // Takes the head as it is now, so a walk can start again after the list has changed or after
    // an error ended it.
    it->current = iterHead(ctx, it);
    // A dead owner makes iterHead return NULL, so testing current first keeps changesRef from
    // being read out of a freed block.
    if (it->current && it->changesRef)
      it->changesSeen = *it->changesRef;
  }
  return 0;
}

int32_t iteratorMoveNextOp(scriptContextDef *ctx, const int32_t *args)
{
  iteratorDef *it = iterArg(ctx, args);
  if (!it)
    return 0;
  // List kinds move by node and array kinds by index. The node is checked before its next link is
  // read, since the script may have removed it since the last call.
  if (isListKind(it)) {
    if (iterCurrentCheck(ctx, it) && it->current)
      it->current = it->current->next;
  } else if (it->position < iterCount(ctx, it)) {
    // The position stops at the count, one past the last element: with 3 elements it goes 0, 1, 2,
    // 3 and stays there.
    it->position++;
  }
  return 0;
}

int32_t iteratorIsLastOp(scriptContextDef *ctx, const int32_t *args)
{
  iteratorDef *it = iterArg(ctx, args);
  // A refused handle counts as the end, so a loop that tests this stops.
  if (!it)
    return 1;
  // True once the walk has moved past the last element, not while it stands on it. With 3
  // elements, positions 0 to 2 give false and 3 gives true, which suits a loop that tests, reads
  // and then moves on. A dropped current node also gives true.
  if (isListKind(it))
    return !iterCurrentCheck(ctx, it) || it->current == NULL;
  return it->position >= iterCount(ctx, it);
}

int32_t iteratorGetCurrentElemOp(scriptContextDef *ctx, const int32_t *args)
{
  iteratorDef *it = iterArg(ctx, args);
  if (!it)
    return 0;
  if (isListKind(it))
    return iterCurrentCheck(ctx, it) && it->current ? itemWord(ctx, it->current->item, it->elemKind) : 0;
  // At the end the position equals the count, which iterArrayElem answers with 0.
  return iterArrayElem(ctx, it, it->position);
}

int32_t iteratorGetNumElemsOp(scriptContextDef *ctx, const int32_t *args)
{
  iteratorDef *it = iterArg(ctx, args);
  return it ? iterCount(ctx, it) : 0;
}

int32_t iteratorNthElemOp(scriptContextDef *ctx, const int32_t *args)
{
  iteratorDef *it = iterArg(ctx, args);
  if (!it)
    return 0;
  if (isListKind(it)) {
    // Starts from the head each time and leaves current alone, so reading by index does not
    // disturb a walk. Each call follows up to n links.
    listDef *node = nthNode(iterHead(ctx, it), args[1]);
    return node ? itemWord(ctx, node->item, it->elemKind) : 0;
  }
  return iterArrayElem(ctx, it, args[1]);
}

// ---- dynamic array builtins ----

int32_t dArrayNewOp(scriptContextDef *ctx, const int32_t *args) { return dArrayWord(ctx, dArrayNew(ctx, args[0])); }

int32_t dArrayFreeOp(scriptContextDef *ctx, const int32_t *args) { return freeHeld(ctx, args[0], VM_KIND_DARRAY); }

int32_t dArrayResizeOp(scriptContextDef *ctx, const int32_t *args)
{
  dArrayDef *a = dArrayArg(ctx, args);
  if (!a)
    return 0;
  int count = args[1] > 0 ? args[1] : 0;
  // The words to save are the smaller of the old and new counts: going from 5 to 3 or from 3 to 5
  // keeps 3.
  int keep = count < a->count ? count : a->count;
  vmStateDef *vm = vmOf(ctx);
  int32_t *items = NULL;
  // Resized where it lies when it can be (a doubling array is then neither
  // copied nor faulted in again at every step), with the bounds a new block
  // would have: below the word limit and, under a heap limit, a size a new
  // block could take besides the old one.
  if (count <= (1 << 26) && (vm->heapLimit <= 0 || vm->heapBytes + ((int64_t)count + 1) * 4 <= vm->heapLimit))
    items = (int32_t *)vmHeapResize(vm, a->items, (count + 1) * 4);
  if (items) {
    // Clears what lies behind the kept words, the spare one included. Growing from 3 to 5 clears 5
    // + 1 - 3 = 3 words, at 3, 4 and 5, so new elements read as 0 and not as old heap contents.
    memset(items + keep, 0, ((size_t)count + 1 - keep) * 4);
  } else {
    // The second way: a new zeroed block, filled before the old one is freed. If it is refused, as
    // for a count above the word limit, the array keeps its old items, count and current index.
    items = zeroedWords(ctx, count);
    if (!items)
      return 0;
    memcpy(items, a->items, (size_t)keep * 4);
    scriptHeapFree(ctx, a->items);
  }
  a->items = items;
  a->count = count;
  // A resize starts the walk again, as the old index could lie beyond a shorter array.
  a->current = 0;
  return 0;
}

int32_t dArrayMoveFirstOp(scriptContextDef *ctx, const int32_t *args)
{
  if (dArrayDef *a = dArrayArg(ctx, args))
    a->current = 0;
  return 0;
}

int32_t dArrayMoveNextOp(scriptContextDef *ctx, const int32_t *args)
{
  dArrayDef *a = dArrayArg(ctx, args);
  // The index may reach count but not pass it, which is the end that dArrayIsLastOp tests for.
  if (a && a->current < a->count)
    a->current++;
  return 0;
}

int32_t dArrayIsLastOp(scriptContextDef *ctx, const int32_t *args)
{
  dArrayDef *a = dArrayArg(ctx, args);
  // True only past the last element, and also for an empty array or a refused handle, so a loop
  // over either ends at once.
  return !a || a->current >= a->count;
}

int32_t dArrayGetCurrentElemOp(scriptContextDef *ctx, const int32_t *args)
{
  dArrayDef *a = dArrayArg(ctx, args);
  return a && a->current >= 0 && a->current < a->count ? a->items[a->current] : 0;
}

int32_t dArrayGetNumElemsOp(scriptContextDef *ctx, const int32_t *args)
{
  dArrayDef *a = dArrayArg(ctx, args);
  // A refused handle gives -1 here, apart from the 0 of an empty array; the iterator's count gives
  // 0 for both.
  return a ? a->count : -1;
}

int32_t dArrayGetNthElemOp(scriptContextDef *ctx, const int32_t *args)
{
  dArrayDef *a = dArrayArg(ctx, args);
  return a && args[1] >= 0 && args[1] < a->count ? a->items[args[1]] : 0;
}

int32_t dArraySetNthElemOp(scriptContextDef *ctx, const int32_t *args)
{
  dArrayDef *a = dArrayArg(ctx, args);
  // An index outside the array is ignored without growing it; dArrayResizeOp is the way to make
  // room.
  if (a && args[1] >= 0 && args[1] < a->count)
    a->items[args[1]] = args[2];
  return 0;
}

// ---- list builtins ----

int32_t typedListNewOp(scriptContextDef *ctx, const int32_t *) { return typedListWord(ctx, typedListNew(ctx)); }

int32_t typedListFreeOp(scriptContextDef *ctx, const int32_t *args) { return freeHeld(ctx, args[0], VM_KIND_LIST); }

int32_t typedListAddElemOp(scriptContextDef *ctx, const int32_t *args)
{
  typedListDef *l = listArg(ctx, args);
  if (!l)
    return 0;
  listAdd(&l->head, wordItem(args[1]));
  // Adding moves current to the new first node, so a walk in progress starts over: B, A with C
  // added becomes C, B, A with current on C.
  l->current = l->head;
  l->count++;
  // Iterators made by iteratorFollowList may watch this count; without the step they would go on
  // trusting a current node that has left the list. Each builtin that alters the nodes has to move
  // it on.
  l->changes++;
  return 0;
}

int32_t typedListDelElemOp(scriptContextDef *ctx, const int32_t *args)
{
  typedListDef *l = listArg(ctx, args);
  if (!l)
    return 0;
  void *item = wordItem(args[1]);
  // The node removed is the first holding elem, which comes no later than
  // current: current moving on (or back to the head, unless that is the one
  // removed) never names it.
  if (l->current && l->current->item == item) {
    // Done before the removal, while the node's next link can still be read. In A, B with current
    // on B, deleting B moves current back to A.
    l->current = l->current->next ? l->current->next : l->head;
    // If the way back to the head finds the same element, that head is the node about to go, so
    // current becomes NULL. This covers a list of one node, and A, B, A with current on the last
    // A.
    if (l->current == l->head && l->head->item == item)
      l->current = NULL;
  }
  // An element that is not in the list leaves the count alone. The change count below still moves,
  // which costs a following iterator no more than one extra search.
  if (listRemove(&l->head, item))
    l->count--;
  l->changes++;
  return 0;
}

int32_t typedListMoveFirstOp(scriptContextDef *ctx, const int32_t *args)
{
  if (typedListDef *l = listArg(ctx, args))
    l->current = l->head;
  return 0;
}

int32_t typedListMoveNextOp(scriptContextDef *ctx, const int32_t *args)
{
  typedListDef *l = listArg(ctx, args);
  // Past the last node current is NULL and stays so until MoveFirst or an added element sets it
  // again.
  if (l && l->current)
    l->current = l->current->next;
  return 0;
}

int32_t typedListIsLastOp(scriptContextDef *ctx, const int32_t *args)
{
  typedListDef *l = listArg(ctx, args);
  // True when current has run off the end, not while it is on the last node; an empty list and a
  // refused handle give true as well.
  return !l || !l->current;
}

int32_t typedListCurrentElemOp(scriptContextDef *ctx, const int32_t *args)
{
  typedListDef *l = listArg(ctx, args);
  return l ? itemOf(l->current) : 0;
}

int32_t typedListNumElemsOp(scriptContextDef *ctx, const int32_t *args)
{
  typedListDef *l = listArg(ctx, args);
  return l ? l->count : -1;
}

int32_t typedListGetNthElemOp(scriptContextDef *ctx, const int32_t *args)
{
  typedListDef *l = listArg(ctx, args);
  return l ? itemOf(nthNode(l->head, args[1])) : 0;
}

int32_t typedListRmNthElemOp(scriptContextDef *ctx, const int32_t *args)
{
  typedListDef *l = listArg(ctx, args);
  if (!l)
    return 0;
  // An index outside the list removes nothing and returns 0, the same word a removed 0 would give.
  listDef *node = nthNode(l->head, args[1]);
  if (!node)
    return 0;
  // Current steps on before its node goes. Unlike typedListDelElemOp this does not return to the
  // head: removing the last node while it is current leaves NULL, the end of the walk.
  if (l->current == node)
    l->current = node->next;
  // Read before the removal, after which the node may not be touched.
  int32_t item = itemOf(node);
  listRemoveNth(&l->head, args[1]);
  l->count--;
  l->changes++;
  return item;
}

int32_t typedListElemPosOp(scriptContextDef *ctx, const int32_t *args)
{
  typedListDef *l = listArg(ctx, args);
  // A refused handle gives -1, the same answer as an element that is not found.
  return l ? listIndexOf(l->head, wordItem(args[1])) : -1;
}

int32_t typedListInvertOp(scriptContextDef *ctx, const int32_t *args)
{
  if (typedListDef *l = listArg(ctx, args)) {
    listReverse(&l->head);
    // The set of elements stays the same, but the change count moves so that following iterators
    // look for their node again. The list's own current is not reset here.
    l->changes++;
  }
  return 0;
}

// ---- debugger texts ----

const char *iteratorPrintRecord(const char *label, const iteratorDef *it, scriptContextDef *ctx)
{
  // ctx is used only for a real iterator, whose count may depend on a live owner, so it may be
  // NULL together with it.
  if (!it)
    snprintf(printBuf[0], sizeof printBuf[0], "%s = NULL", label);
  else
    snprintf(printBuf[0], sizeof printBuf[0], "%s\n  #elems = %d", label, iterCount(ctx, it));
  return printBuf[0];
}

const char *dArrayPrintRecord(const char *label, const dArrayDef *a)
{
  if (!a)
    snprintf(printBuf[1], sizeof printBuf[1], "%s = NULL", label);
  else
    snprintf(printBuf[1], sizeof printBuf[1], "%s\n  #elems = %d\n  cur = %d", label, a->count, a->current);
  return printBuf[1];
}

const char *typedListPrintRecord(const char *label, const typedListDef *l)
{
  if (!l)
    snprintf(printBuf[2], sizeof printBuf[2], "%s = NULL", label);
  else
    snprintf(printBuf[2], sizeof printBuf[2], "%s\n  #elems = %d", label, l->count);
  return printBuf[2];
}

const char *iteratorPrint(const char *label, int value)
{
  scriptContextDef *ctx = scriptPrintContext();
  // The debugger gives no context of its own, so the word is looked up in the print context;
  // without one the value prints as NULL.
  iteratorDef *it = ctx ? (iteratorDef *)vmHandlePeek(vmOf(ctx), value, VM_KIND_ITERATOR) : NULL;
  return iteratorPrintRecord(label, it, ctx);
}

const char *dArrayPrint(const char *label, int value)
{
  scriptContextDef *ctx = scriptPrintContext();
  return dArrayPrintRecord(label, ctx ? (dArrayDef *)vmHandlePeek(vmOf(ctx), value, VM_KIND_DARRAY) : NULL);
}

const char *typedListPrint(const char *label, int value)
{
  scriptContextDef *ctx = scriptPrintContext();
  return typedListPrintRecord(label, ctx ? (typedListDef *)vmHandlePeek(vmOf(ctx), value, VM_KIND_LIST) : NULL);
}

// ---- declarations ----

namespace {

// One operation of a family: its declaration with "xxx" for the element
// type, its description, its builtin.
struct familyOpDef {
  // The text must begin with exactly "extern funcdef ", because documentFamily skips that many
  // characters, and its parameters must stand in the order in which fn reads args.
  const char *decl;
  const char *doc;
  vmSyscallFn fn;
};

// ORDER: the declaration order of each family.
const familyOpDef iteratorOps[] = {
    {"extern funcdef void xxxIteratorFree(xxxIterator iterator);", "Releases an Iterator on type xxx.", iteratorFreeOp},
    {"extern funcdef void xxxIteratorMoveFirst(xxxIterator iterator);",
     "Sets the current element of the Iterator to the first element.", iteratorMoveFirstOp},
    {"extern funcdef void xxxIteratorMoveNext(xxxIterator iterator);",
     "Moves the current element of the Iterator to the next element.", iteratorMoveNextOp},
    {"extern funcdef bool xxxIteratorIsLast(xxxIterator iterator);",
     "Returns true if the current element of the Iterator is    the last one.", iteratorIsLastOp},
    {"extern funcdef xxx xxxIteratorGetCurrentElem(xxxIterator iterator);",
     "Returns the current element of the Iterator.", iteratorGetCurrentElemOp},
    {"extern funcdef int xxxIteratorGetNumElems(xxxIterator iterator);",
     "Returns the number of elements in the Iterator.", iteratorGetNumElemsOp},
    {"extern funcdef xxx xxxIteratorNthElem(xxxIterator iterator,           int elemNum);",
     "Returns the nth element of the Iterator.", iteratorNthElemOp},
};

// The parameter order matches the builtins: the array is args[0], the index args[1] and the
// element to store args[2]. Only the New operation has no array and takes its count from args[0].
const familyOpDef dArrayOps[] = {
    {"extern funcdef xxxDArray xxxDArrayNew(int numElems);",
     "Creates a dynamic array of type xxx with numElems elements.    ", dArrayNewOp},
    {"extern funcdef void xxxDArrayFree(xxxDArray array);", "Frees a dynamic array of elements of type xxx.",
     dArrayFreeOp},
    {"extern funcdef void xxxDArrayResize(xxxDArray array, int numElems);",
     "Resizes the dynamic array, preserving elements.", dArrayResizeOp},
    {"extern funcdef void xxxDArrayMoveFirst(xxxDArray array);",
     "Sets the current element to the first of the dynamic array.    ", dArrayMoveFirstOp},
    {"extern funcdef void xxxDArrayMoveNext(xxxDArray array);",
     "Moves the current element to the next of the dynamic array.    ", dArrayMoveNextOp},
    {"extern funcdef bool xxxDArrayIsLast(xxxDArray array);",
     "Returns true if the current element is the last of    the dynamic array.", dArrayIsLastOp},
    {"extern funcdef xxx xxxDArrayGetCurrentElem(xxxDArray array);",
     "Returns the current element of the dynamic array.    ", dArrayGetCurrentElemOp},
    {"extern funcdef int xxxDArrayGetNumElems(xxxDArray array);",
     "Returns the number of elements in the dynamic array.    ", dArrayGetNumElemsOp},
    {"extern funcdef xxx xxxDArrayGetNthElem(xxxDArray array, int elemNum);",
     "Returns the nth element of the dynamic array.", dArrayGetNthElemOp},
    {"extern funcdef void xxxDArraySetNthElem(xxxDArray array,           int elemNum, xxx elem);",
     "Sets the nth element of the dynamic array.", dArraySetNthElemOp},
};

// The element or the index is args[1] throughout this family, after the list in args[0].
const familyOpDef listOps[] = {
    {"extern funcdef xxxList xxxListNew(void);", "Creates an empty list of element of type xxx.", typedListNewOp},
    {"extern funcdef void xxxListFree(xxxList list);", "Frees a list of element of type xxx.", typedListFreeOp},
    {"extern funcdef void xxxListAddElem(xxxList list, xxx elem);",
     "Adds an element at the beginning of a list    of element of type xxx", typedListAddElemOp},
    {"extern funcdef void xxxListDelElem(xxxList list, xxx elem);",
     "Removes the first element equal to elem from     the list.", typedListDelElemOp},
    {"extern funcdef void xxxListMoveFirst(xxxList list);",
     "Sets the current element to the first of the list.    ", typedListMoveFirstOp},
    {"extern funcdef void xxxListMoveNext(xxxList list);",
     "Moves the current element to the next of the list.    ", typedListMoveNextOp},
    {"extern funcdef bool xxxListIsLast(xxxList list);",
     "Returns true if the current element is the last of the list.    ", typedListIsLastOp},
    {"extern funcdef xxx xxxListCurrentElem(xxxList list);", "Returns the current element of the list.",
     typedListCurrentElemOp},
    {"extern funcdef int xxxListNumElems(xxxList list);", "Returns the number of elements in the list.",
     typedListNumElemsOp},
    {"extern funcdef xxx xxxListGetNthElem(xxxList list, int elemNum);", "Returns the nth element of the list.",
     typedListGetNthElemOp},
    {"extern funcdef xxx xxxListRmNthElem(xxxList list, int elemNum);", "Removes the nth element of the list.",
     typedListRmNthElemOp},
    {"extern funcdef int xxxListElemPos(xxxList list, xxx elem);",
     "Returns the position of the first occurence of elem    in the list. If the element is not found, returns -1.",
     typedListElemPosOp},
    {"extern funcdef void xxxListInvert(xxxList list);", "Inverts the order of the elements of the list.",
     typedListInvertOp},
};

// text with every "xxx" replaced by T.
std::string forType(const char *text, const char *T)
{
  std::string out;
  for (const char *p = text; *p;) {
    // Matches inside longer names too, which is how type and function names are made: for int,
    // "xxx xxxIteratorNthElem(xxxIterator iterator" becomes "int intIteratorNthElem(intIterator
    // iterator". The inserted name is not scanned again.
    if (strncmp(p, "xxx", 3) == 0) {
      out += T;
      p += 3;
    } else {
      out += *p++;
    }
  }
  return out;
}

template <size_t N>
void declareFamily(scriptContextDef *ctx, const char *T, const char *typeSuffix, scriptPrintFn printer,
                   const familyOpDef (&ops)[N])
{
  // The type comes first because the function declarations below name it. For int and "List" the
  // text is "extern typedef intList;".
  std::string type = std::string("extern typedef ") + T + typeSuffix + ";";
  scriptDeclareType(ctx, type.c_str(), NULL, printer);
  for (const familyOpDef &op : ops)
    scriptDeclareFunction(ctx, op.fn, forType(op.decl, T).c_str(), NULL);
}

// The family's section: the heading, one fragment per operation with its
// generic declaration (from the result type on), the end; then the family
// for the engine's four element types.
template <size_t N>
void documentFamily(scriptContextDef *ctx, const char *heading, const familyOpDef (&ops)[N], const char *end)
{
  scriptDocAppend(ctx, heading);
  for (const familyOpDef &op : ops) {
    // The skip of 15 characters starts the shown declaration at its result type. The "xxx" is left
    // in, so one section describes the family for all element types.
    std::string fragment = std::string("<B>") + (op.decl + strlen("extern funcdef ")) + "</B><BR/>    <BLOCKQUOTE>" +
                           op.doc + "</BLOCKQUOTE>";
    scriptDocAppend(ctx, fragment.c_str());
  }
  scriptDocAppend(ctx, end);
}

// Each name is both the element type in the declarations and the prefix of the family's names, as
// in stringList. Other types go through the three scriptDeclare functions below.
const char *const engineTypes[] = {"bool", "int", "float", "string"};

}  // namespace

// Adds no documentation, so a family for a further element type does not repeat the section that
// iteratorsDeclare writes once.
void scriptDeclareIterator(scriptContextDef *ctx, const char *T)
{
  declareFamily(ctx, T, "Iterator", iteratorPrint, iteratorOps);
}

void scriptDeclareDArray(scriptContextDef *ctx, const char *T) { declareFamily(ctx, T, "DArray", dArrayPrint, dArrayOps); }

void scriptDeclareList(scriptContextDef *ctx, const char *T) { declareFamily(ctx, T, "List", typedListPrint, listOps); }

void iteratorsDeclare(scriptContextDef *ctx)
{
  documentFamily(ctx, "<H1><A NAME=\"iterator\">Typed Iterartors</A>    </H1><BLOCKQUOTE>\n", iteratorOps,
                 "</BLOCKQUOTE>\n");
  // Seven operations for each of four types: 28 functions, all bound to the same seven builtins,
  // which works because each element is one word.
  for (const char *T : engineTypes)
    scriptDeclareIterator(ctx, T);
}

void listsDeclare(scriptContextDef *ctx)
{
  documentFamily(ctx, "<H1><A NAME=\"lists\">Typed lists</A>    </H1><BLOCKQUOTE>", listOps, "</BLOCKQUOTE>");
  for (const char *T : engineTypes)
    scriptDeclareList(ctx, T);
}

void dArraysDeclare(scriptContextDef *ctx)
{
  documentFamily(ctx, "<H1><A NAME=\"darray\">Typed Dynamic Arrays</A>    </H1><BLOCKQUOTE>", dArrayOps,
                 "</BLOCKQUOTE>\n");
  for (const char *T : engineTypes)
    scriptDeclareDArray(ctx, T);
}
