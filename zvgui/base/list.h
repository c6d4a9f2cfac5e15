// The one container: a singly linked list of untyped items whose nodes carry
// ids from a counter shared by every list (ids start at 1; 0 means "none").
// Lists never own their items; freeing with a callback frees them too.
// Also the chained hash table built on it.
#pragma once

#include <stdint.h>

struct listDef {
  void *item;      // the element
  int id;          // from the shared id counter; 0 never, wraps to 1 after INT_MAX
  listDef *next;   // NULL at the end
};

// Nodes are accounted to the caller's file and line unless said otherwise.
int listAdd(listDef **head, void *item, const char *file = __builtin_FILE(), int line = __builtin_LINE());
int listAppend(listDef **head, void *item, const char *file = __builtin_FILE(), int line = __builtin_LINE());
// A node holding item put at position index (0 the head, past the end the
// end), with the given id: a node taken out earlier comes back as it was
// (undo gives a deleted object its node again).  id 0 takes a fresh one;
// the caller makes sure no other node in use carries id.  The node's id, 0
// when there is no memory.
int listInsertWithId(listDef **head, int index, void *item, int id, const char *file = __builtin_FILE(),
                     int line = __builtin_LINE());
// As listAdd, the node taken from pool (memPoolAlloc8: a block of its own when
// pool is NULL or full), freed like any node: for a long list made at once.
struct memPoolDef;
int listAddFrom(listDef **head, void *item, memPoolDef *pool, const char *file = __builtin_FILE(),
                int line = __builtin_LINE());
// Before the first node whose item gives cmp(node item, item) < 0, or at the end.
int listAddSorted(listDef **head, void *item, int (*cmp)(void *a, void *b));
void *listRemoveId(listDef **head, int id);
int listRemove(listDef **head, void *item);
void *listRemoveNth(listDef **head, int index);
int listIndexOf(listDef *first, void *item);
int listIndexOfId(listDef *first, int id);
void *listNth(listDef **head, int index);
int listCount(listDef *first);
int listContains(listDef **head, void *item);
void listFreeWith(listDef **head, void (*freeItem)(void *item));
void listFreeItem(void *item);
void listFree(listDef **head);
listDef *listReverse(listDef **head);
// Descending for a comparator that is negative when a < b: neighbours end with
// cmp(earlier, later) >= 0, equal items keep their order, and every node is
// new (new ids).  A list whose items all compare equal to the first is left
// as it is, ids included.  n log n, no recursion.
void listSort(listDef **head, int (*cmp)(void *a, void *b));
void listConcat(listDef **head, listDef *other);

// The next id the shared counter will give (tests).
int listPeekNextId();
// Tests only: restart the shared id counter at next (1 unless given).
void listResetIds(int next = 1);

struct hashDef {
  int nbBuckets;              // at least 1
  listDef **buckets;          // nbBuckets list heads
  int (*hashFn)(void *item);
  int count;                  // number of items
};

hashDef *hashNew(int nbBuckets, int (*hashFn)(void *));
void hashFree(hashDef *h);
void hashFreeWith(hashDef *h, void (*freeItem)(void *));
void hashAdd(hashDef *h, void *item);
int hashRemove(hashDef *h, void *item);
int hashCount(hashDef *h);
int hashContains(hashDef *h, void *item);
listDef *hashToList(hashDef *h);
listDef *hashDrain(hashDef *h);
// Length plus the sum of the characters taken as signed bytes.
int hashString(const char *s);
