// Lists and the chained hash table built on them.
#include "list.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include "zvmem.h"

namespace {

// Shared by every list; 0 is never given out so it can mean "none".  After
// INT_MAX the counter starts again at 1 rather than overflowing.
int nextId = 1;

listDef *nodeNew(void *item, listDef *next, const char *file, int line, memPoolDef *pool = NULL)
{
  // Without a pool, a block of its own.
  listDef *n = (listDef *)memPoolAlloc8(pool, sizeof(listDef), file, line);
  if (!n)
    return NULL;
  n->item = item;
  n->id = nextId;
  nextId = nextId == INT_MAX ? 1 : nextId + 1;
  n->next = next;
  return n;
}

// Unlinks and frees the node that *link points to; returns its item.
void *unlinkNode(listDef **link)
{
  listDef *n = *link;
  void *item = n->item;
  *link = n->next;
  memFree(n);
  return item;
}

}  // namespace

int listAdd(listDef **head, void *item, const char *file, int line) { return listAddFrom(head, item, NULL, file, line); }

int listAddFrom(listDef **head, void *item, memPoolDef *pool, const char *file, int line)
{
  if (!head)
    return 0;
  listDef *n = nodeNew(item, *head, file, line, pool);
  if (!n)
    return 0;
  *head = n;
  return n->id;
}

int listAppend(listDef **head, void *item, const char *file, int line)
{
  if (!head)
    return 0;
  listDef **link = head;
  while (*link)
    link = &(*link)->next;
  listDef *n = nodeNew(item, NULL, file, line);
  if (!n)
    return 0;
  *link = n;
  return n->id;
}

int listInsertWithId(listDef **head, int index, void *item, int id, const char *file, int line)
{
  if (!head)
    return 0;
  listDef **link = head;
  for (int i = 0; i < index && *link; i++)
    link = &(*link)->next;
  listDef *n = nodeNew(item, *link, file, line);
  if (!n)
    return 0;
  // nodeNew took a fresh id first: the counter skips it, which harms none.
  if (id > 0)
    n->id = id;
  *link = n;
  return n->id;
}

int listAddSorted(listDef **head, void *item, int (*cmp)(void *a, void *b))
{
  if (!head || !cmp)
    return 0;
  listDef **link = head;
  while (*link && cmp((*link)->item, item) >= 0)
    link = &(*link)->next;
  listDef *n = nodeNew(item, *link, __FILE__, __LINE__);
  if (!n)
    return 0;
  *link = n;
  return n->id;
}

void *listRemoveId(listDef **head, int id)
{
  if (!head)
    return NULL;
  for (listDef **link = head; *link; link = &(*link)->next)
    if ((*link)->id == id)
      return unlinkNode(link);
  return NULL;
}

int listRemove(listDef **head, void *item)
{
  if (!head)
    return 0;
  for (listDef **link = head; *link; link = &(*link)->next)
    if ((*link)->item == item) {
      unlinkNode(link);
      return 1;
    }
  return 0;
}

void *listRemoveNth(listDef **head, int index)
{
  if (!head || index < 0)
    return NULL;
  listDef **link = head;
  for (int i = 0; *link && i < index; i++)
    link = &(*link)->next;
  return *link ? unlinkNode(link) : NULL;
}

int listIndexOf(listDef *first, void *item)
{
  for (int i = 0; first; first = first->next, i++)
    if (first->item == item)
      return i;
  return -1;
}

int listIndexOfId(listDef *first, int id)
{
  for (int i = 0; first; first = first->next, i++)
    if (first->id == id)
      return i;
  return -1;
}

void *listNth(listDef **head, int index)
{
  if (!head || index < 0)
    return NULL;
  listDef *n = *head;
  for (int i = 0; n && i < index; i++)
    n = n->next;
  return n ? n->item : NULL;
}

int listCount(listDef *first)
{
  int n = 0;
  for (; first; first = first->next)
    n++;
  return n;
}

int listContains(listDef **head, void *item)
{
  return head && listIndexOf(*head, item) >= 0;
}

void listFreeWith(listDef **head, void (*freeItem)(void *item))
{
  if (!head)
    return;
  listDef *n = *head;
  *head = NULL;
  while (n) {
    listDef *next = n->next;
    if (freeItem)
      freeItem(n->item);
    memFree(n);
    n = next;
  }
}

void listFreeItem(void *item)
{
  if (item)
    memFree(item);
}

void listFree(listDef **head) { listFreeWith(head, NULL); }

listDef *listReverse(listDef **head)
{
  if (!head)
    return NULL;
  listDef *done = NULL, *n = *head;
  while (n) {
    listDef *next = n->next;
    n->next = done;
    done = n;
    n = next;
  }
  *head = done;
  return done;
}

// Bottom-up merge sort of the items, then a rebuild from new nodes.  Merging
// takes the right-hand item first only when it is strictly greater by cmp, so
// neighbours end with cmp(earlier, later) >= 0 and the sort is stable.  The
// work is n log n comparisons with no recursion, whatever the input order.
void listSort(listDef **head, int (*cmp)(void *a, void *b))
{
  if (!head || !*head || !cmp)
    return;
  listDef *first = *head;
  listDef *n = first->next;
  while (n && cmp(first->item, n->item) == 0)
    n = n->next;
  if (!n)
    return;  // all equal (or a single node): list and ids stay as they are

  int count = listCount(first);
  void **block = (void **)malloc(sizeof(void *) * (size_t)count * 2);
  if (!block)
    return;
  void **items = block, **tmp = block + count;
  int i = 0;
  for (n = first; n; n = n->next)
    items[i++] = n->item;

  for (int width = 1; width < count; width *= 2) {
    for (int lo = 0; lo < count; lo += 2 * width) {
      int mid = lo + width < count ? lo + width : count;
      int hi = lo + 2 * width < count ? lo + 2 * width : count;
      int a = lo, b = mid, o = lo;
      while (a < mid && b < hi)
        tmp[o++] = cmp(items[a], items[b]) < 0 ? items[b++] : items[a++];
      while (a < mid)
        tmp[o++] = items[a++];
      while (b < hi)
        tmp[o++] = items[b++];
    }
    void **swap = items;
    items = tmp;
    tmp = swap;
  }

  // New nodes in order; on running out of memory the old list is kept whole.
  listDef *sorted = NULL, **tail = &sorted;
  for (i = 0; i < count; i++) {
    listDef *m = nodeNew(items[i], NULL, __FILE__, __LINE__);
    if (!m) {
      listFree(&sorted);
      break;
    }
    *tail = m;
    tail = &m->next;
  }
  free(block);
  if (i < count)
    return;
  listFree(head);
  *head = sorted;
}

void listConcat(listDef **head, listDef *other)
{
  if (!head)
    return;
  listDef **link = head;
  while (*link)
    link = &(*link)->next;
  *link = other;
}

int listPeekNextId() { return nextId; }

void listResetIds(int next) { nextId = next > 0 ? next : 1; }

// ---- Hash tables -------------------------------------------------------------

namespace {

int hashStringItem(void *item) { return hashString((const char *)item); }

listDef **bucketOf(hashDef *h, void *item)
{
  int r = h->hashFn(item) % h->nbBuckets;
  if (r < 0)
    r += h->nbBuckets;
  return &h->buckets[r];
}

}  // namespace

hashDef *hashNew(int nbBuckets, int (*hashFn)(void *))
{
  if (nbBuckets <= 0)
    nbBuckets = 1;
  hashDef *h = (hashDef *)memAlloc(sizeof(hashDef));
  if (!h)
    return NULL;
  h->buckets = (listDef **)memCalloc(nbBuckets, sizeof(listDef *));
  if (!h->buckets) {
    memFree(h);
    return NULL;
  }
  h->nbBuckets = nbBuckets;
  h->hashFn = hashFn ? hashFn : hashStringItem;
  h->count = 0;
  return h;
}

void hashFreeWith(hashDef *h, void (*freeItem)(void *))
{
  if (!h)
    return;
  for (int i = 0; i < h->nbBuckets; i++)
    listFreeWith(&h->buckets[i], freeItem);
  memFree(h->buckets);
  memFree(h);
}

void hashFree(hashDef *h) { hashFreeWith(h, NULL); }

void hashAdd(hashDef *h, void *item)
{
  if (h && listAdd(bucketOf(h, item), item))
    h->count++;
}

int hashRemove(hashDef *h, void *item)
{
  if (!h || !listRemove(bucketOf(h, item), item))
    return 0;
  h->count--;
  return 1;
}

int hashCount(hashDef *h) { return h ? h->count : 0; }

int hashContains(hashDef *h, void *item) { return h && listContains(bucketOf(h, item), item); }

listDef *hashToList(hashDef *h)
{
  listDef *out = NULL;
  for (int i = 0; h && i < h->nbBuckets; i++)
    for (listDef *n = h->buckets[i]; n; n = n->next)
      listAdd(&out, n->item);
  return out;
}

listDef *hashDrain(hashDef *h)
{
  listDef *out = NULL, **tail = &out;
  for (int i = 0; h && i < h->nbBuckets; i++) {
    *tail = h->buckets[i];
    h->buckets[i] = NULL;
    while (*tail)
      tail = &(*tail)->next;
  }
  if (h)
    h->count = 0;
  return out;
}

int hashString(const char *s)
{
  if (!s)
    return 0;
  // Unsigned arithmetic: a long key wraps instead of overflowing.
  uint32_t sum = 0;
  size_t len = 0;
  for (; s[len]; len++)
    sum += (uint32_t)(int32_t)(signed char)s[len];
  return (int)(sum + (uint32_t)len);
}
