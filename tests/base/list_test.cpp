/*
 * Checks the linked list and the hash table built from the same nodes. Items are mostly plain
 * integers kept in the pointer itself, so nothing has to be allocated for them and the lists
 * compare directly with vectors of numbers. Each node also carries an id from a single counter
 * shared by all lists, and many tests compare ids to tell whether a call kept the nodes or made
 * new ones. A test that needs certain ids sets the counter first, while the others ask for the
 * next id and count on from there. Every list is freed by its test, since some tests count live
 * blocks.
 */
#include <gtest/gtest.h>
#include <limits.h>
#include <stdint.h>

#include <algorithm>
#include <vector>

#include "list.h"
#include "testkit.h"
#include "zvmem.h"

namespace {

// Items are small integers stored in the pointer itself.
void *iv(intptr_t v) { return (void *)v; }
// A positive result puts a before b, so sorted lists run from high to low. The difference is cut
// to int, which the small values used here allow.
int cmpInt(void *a, void *b) { return (int)((intptr_t)a - (intptr_t)b); }
// Compares only the tens, so 12 and 15 are equal but can still be told apart in the result. That
// makes the order among equal items visible.
int cmpTens(void *a, void *b) { return (int)((intptr_t)a / 10 - (intptr_t)b / 10); }

// Appends, so the list reads in the order given and its ids rise from front to back.
listDef *build(std::initializer_list<intptr_t> values)
{
  listDef *l = NULL;
  for (intptr_t v : values)
    listAppend(&l, iv(v));
  return l;
}

// Walks its own copy of the head pointer, so the caller's list stays as it is.
std::vector<int> idsOf(listDef *l)
{
  std::vector<int> out;
  for (; l; l = l->next)
    out.push_back(l->id);
  return out;
}

TEST(List, IdsComeFromOneSharedCounterStartingAtOne)
{
  // The exact ids below hold only because the counter starts afresh here.
  listResetIds();
  listDef *a = NULL, *b = NULL;
  EXPECT_EQ(1, listAdd(&a, iv(10)));
  EXPECT_EQ(2, listAppend(&b, iv(20)));
  EXPECT_EQ(3, listAppend(&a, iv(11)));
  EXPECT_EQ(4, listPeekNextId());
  EXPECT_EQ(1, listIndexOfId(a, 3));
  // Id 2 went to the node in list b. An id is looked up only in the list that is passed, so a does
  // not find it, and removing it from a gives null.
  EXPECT_EQ(-1, listIndexOfId(a, 2));
  EXPECT_EQ(iv(20), listRemoveId(&b, 2));
  EXPECT_EQ(nullptr, b);
  EXPECT_EQ(nullptr, listRemoveId(&a, 2));
  listFree(&a);
  EXPECT_EQ(nullptr, a);
  EXPECT_EQ(4, listPeekNextId()) << "ids are never reused";
}

// Past INT_MAX the ids start again at 1; 0 ("none") is never given.
TEST(List, IdsWrapToOneAfterIntMax)
{
  listResetIds(INT_MAX - 1);
  listDef *a = NULL;
  EXPECT_EQ(INT_MAX - 1, listAdd(&a, iv(1)));
  EXPECT_EQ(INT_MAX, listAdd(&a, iv(2)));
  EXPECT_EQ(1, listAdd(&a, iv(3)));
  EXPECT_EQ(2, listPeekNextId());
  listFree(&a);
  // The counter is shared by the whole program, so it is put back for the tests that follow.
  listResetIds();
}

// Nodes from a pool are nodes like any other: the same ids, freed one by one.
TEST(List, AddFromAPoolGivesTheSameList)
{
  int64_t live = memLiveBlocks();
  // Room for three nodes. The pool counts as one live block and the third node, made with a NULL
  // pool, as another, which gives the live + 2 checked below.
  memPoolDef *pool = memPoolNew(3, 3 * (sizeof(listDef) + 4));
  listDef *a = NULL;
  int next = listPeekNextId();
  EXPECT_EQ(next, listAddFrom(&a, iv(1), pool));
  EXPECT_EQ(next + 1, listAddFrom(&a, iv(2), pool));
  EXPECT_EQ(next + 2, listAddFrom(&a, iv(3), NULL));
  EXPECT_EQ(next + 3, listAddFrom(&a, iv(4), pool));
  // Called while the nodes are still in use. The pool's block stays until its last node is freed,
  // and only then does the live count return to its start.
  memPoolDone(pool);
  EXPECT_EQ(live + 2, memLiveBlocks()) << "the pool and the node made without it";
  EXPECT_EQ((std::vector<int>{next + 3, next + 2, next + 1, next}), idsOf(a));
  EXPECT_EQ(iv(3), listRemoveId(&a, next + 2));
  // The front is the node added last. This leaves the two oldest pool nodes for listFree.
  EXPECT_EQ(iv(4), listRemoveNth(&a, 0));
  listFree(&a);
  EXPECT_EQ(live, memLiveBlocks());
}

TEST(List, AddAppendFindAndRemove)
{
  // Adding puts a node at the front and appending puts it at the end: 2, then 1 before it, then 3
  // behind them.
  listDef *l = NULL;
  listAdd(&l, iv(2));
  listAdd(&l, iv(1));
  listAppend(&l, iv(3));
  EXPECT_EQ((std::vector<intptr_t>{1, 2, 3}), testListItems(l));
  EXPECT_EQ(3, listCount(l));
  EXPECT_EQ(2, listIndexOf(l, iv(3)));
  EXPECT_EQ(-1, listIndexOf(l, iv(9)));
  // Indexes start at 0. One outside the list, negative or too large, gives null.
  EXPECT_EQ(iv(2), listNth(&l, 1));
  EXPECT_EQ(nullptr, listNth(&l, 3));
  EXPECT_EQ(nullptr, listNth(&l, -1));
  EXPECT_TRUE(listContains(&l, iv(1)));
  EXPECT_FALSE(listContains(&l, iv(7)));

  // An index equal to the count is beyond the end: nothing changes.
  std::vector<int> ids = idsOf(l);
  EXPECT_EQ(nullptr, listRemoveNth(&l, 3));
  EXPECT_EQ(nullptr, listRemoveNth(&l, -1));
  EXPECT_EQ(ids, idsOf(l));
  EXPECT_EQ(iv(2), listRemoveNth(&l, 1));
  // Item 2 has just been removed by its index, so removing it by value finds nothing and returns
  // 0.
  EXPECT_EQ(0, listRemove(&l, iv(2)));
  EXPECT_EQ(1, listRemove(&l, iv(3)));
  EXPECT_EQ((std::vector<intptr_t>{1}), testListItems(l));
  listFree(&l);
}

// A node taken out comes back at its place with its id; a fresh id when
// none is given; an index past the end appends.
TEST(List, InsertWithIdPutsANodeBackAsItWas)
{
  listDef *l = build({1, 2, 3});
  std::vector<int> ids = idsOf(l);
  // This leaves 1, 3, and inserting at index 1 puts item 2 between them again.
  listRemoveId(&l, ids[1]);
  EXPECT_EQ(ids[1], listInsertWithId(&l, 1, iv(2), ids[1]));
  EXPECT_EQ((std::vector<intptr_t>{1, 2, 3}), testListItems(l));
  EXPECT_EQ(ids, idsOf(l));
  int next = listPeekNextId();
  // An id of 0 asks for a fresh one, so the result is the id that was seen to be next.
  EXPECT_EQ(next, listInsertWithId(&l, 0, iv(0), 0));
  EXPECT_NE(0, listInsertWithId(&l, 99, iv(4), 0));
  EXPECT_EQ((std::vector<intptr_t>{0, 1, 2, 3, 4}), testListItems(l));
  listDef *empty = NULL;
  EXPECT_EQ(7, listInsertWithId(&empty, 3, iv(5), 7));
  EXPECT_EQ((std::vector<int>{7}), idsOf(empty));
  listFree(&empty);
  listFree(&l);
}

TEST(List, AddSortedKeepsDescendingOrder)
{
  // The starting list must already run from high to low, because each new item is placed by
  // comparing it with those present. 4 goes between 5 and 3, 0 to the end and 9 to the front.
  listDef *l = build({5, 3, 1});
  listAddSorted(&l, iv(4), cmpInt);
  listAddSorted(&l, iv(0), cmpInt);
  listAddSorted(&l, iv(9), cmpInt);
  listAddSorted(&l, iv(3), cmpInt);  // after the equal item
  EXPECT_EQ((std::vector<intptr_t>{9, 5, 4, 3, 3, 1, 0}), testListItems(l));
  listFree(&l);
  // listFree has set l to null, so this is the case of an empty list.
  listAddSorted(&l, iv(7), cmpInt);
  EXPECT_EQ((std::vector<intptr_t>{7}), testListItems(l));
  listFree(&l);
}

// Sorting rebuilds the list from new nodes. A node pointer or id taken before listSort must not be
// used after it.
TEST(List, SortGivesDescendingOrderWithNewIds)
{
  listDef *l = build({1, 3, 2});
  std::vector<int> old = idsOf(l);
  int next = listPeekNextId();
  listSort(&l, cmpInt);
  EXPECT_EQ((std::vector<intptr_t>{3, 2, 1}), testListItems(l));
  for (int id : idsOf(l)) {
    EXPECT_GE(id, next) << "every node is new";
    EXPECT_EQ(old.end(), std::find(old.begin(), old.end(), id));
  }
  listFree(&l);
}

// With nothing to reorder, the nodes themselves stay: the same head and the same ids, unlike in a
// real sort.
TEST(List, SortOfEqualItemsLeavesTheListAlone)
{
  listDef *l = build({4, 4, 4});
  listDef *first = l;
  std::vector<int> ids = idsOf(l);
  listSort(&l, cmpInt);
  EXPECT_EQ(first, l);
  EXPECT_EQ(ids, idsOf(l));
  listFree(&l);

  listDef *one = build({8});
  ids = idsOf(one);
  listSort(&one, cmpInt);
  EXPECT_EQ(ids, idsOf(one));
  listFree(&one);
  listSort(&one, cmpInt);  // empty list
  EXPECT_EQ(nullptr, one);
}

TEST(List, SortOfLongOrderedListsIsIterativeAndOrdered)
{
  // Ascending, descending and sawtooth inputs of 200000 items: a recursive or
  // quadratic sort would overflow the stack or take minutes here.
  const int n = 200000;
  for (int shape = 0; shape < 3; shape++) {
    listDef *l = NULL;
    for (int i = 0; i < n; i++) {
      // The largest product is 199999 * 7919 = 1583792081, which still fits an int. The sawtooth
      // holds each value from 0 to 999 two hundred times.
      intptr_t v = shape == 0 ? i : shape == 1 ? n - i : (i * 7919) % 1000;
      listAdd(&l, iv(v));
    }
    listSort(&l, cmpInt);
    // A count that is right also means l is not null, which the loop below relies on when it reads
    // m->next.
    ASSERT_EQ(n, listCount(l));
    for (listDef *m = l; m->next; m = m->next)
      ASSERT_GE(cmpInt(m->item, m->next->item), 0);
    listFree(&l);
  }
}

TEST(List, SortKeepsEqualKeysInTheirOrder)
{
  // Equal keys by tens: 12 and 15 compare equal; the sort is stable.
  listDef *l = build({12, 31, 15, 38, 1, 33});
  // By tens the keys are 1, 3, 1, 3, 0, 3. The threes come first as 31, 38, 33, the order they
  // were given in, then 12, 15 and finally 1.
  listSort(&l, cmpTens);
  EXPECT_EQ((std::vector<intptr_t>{31, 38, 33, 12, 15, 1}), testListItems(l));
  listFree(&l);
}

TEST(List, ReverseConcatAndFreeWith)
{
  listDef *l = build({1, 2, 3});
  std::vector<int> ids = idsOf(l);
  // The ids turn round with their items, so the nodes are relinked, not copied. The new head is
  // both returned and stored in l.
  listDef *r = listReverse(&l);
  EXPECT_EQ(r, l);
  EXPECT_EQ((std::vector<intptr_t>{3, 2, 1}), testListItems(l));
  EXPECT_EQ((std::vector<int>{ids[2], ids[1], ids[0]}), idsOf(l));

  listDef *empty = NULL;
  listDef *tail = build({7, 8});
  // Joining hands over the nodes themselves. After the second join tail and empty point into l, so
  // only l is freed.
  listConcat(&empty, tail);
  EXPECT_EQ(tail, empty);
  listConcat(&l, empty);
  EXPECT_EQ((std::vector<intptr_t>{3, 2, 1, 7, 8}), testListItems(l));
  listFree(&l);

  listDef *owned = NULL;
  for (int i = 0; i < 3; i++)
    listAppend(&owned, memAlloc(16));
  listFreeWith(&owned, listFreeItem);  // the leak check proves the items went
  EXPECT_EQ(nullptr, owned);
}

// Returns the number itself, so the bucket of each item can be worked out by hand and negative
// hashes can be tried.
int identityHash(void *item) { return (int)(intptr_t)item; }

TEST(Hash, StringHashAndBuckets)
{
  // The length plus the characters: 2 + 97 + 98 = 197.
  EXPECT_EQ(197, hashString("ab"));
  EXPECT_EQ(0, hashString(""));
  // Characters above 127 count as negative bytes.
  EXPECT_EQ(2 + 97 + (int)(signed char)0xE9, hashString("a\xE9"));
  const char *key = "\xFF\xFE\xFD";
  // The bytes count as -1, -2 and -3, and with the length 3 the sum is -3. A bucket number must
  // still come out in range, which the search through all the buckets below confirms.
  EXPECT_LT(hashString(key), 0);
  hashDef *h = hashNew(7, NULL);
  hashAdd(h, (void *)key);
  EXPECT_TRUE(hashContains(h, (void *)key));
  int found = 0;
  for (int i = 0; i < h->nbBuckets; i++)
    found += listContains(&h->buckets[i], (void *)key);
  EXPECT_EQ(1, found);
  EXPECT_EQ(1, hashRemove(h, (void *)key));
  EXPECT_EQ(0, hashRemove(h, (void *)key));
  EXPECT_EQ(0, hashCount(h));
  hashFree(h);

  // Zero buckets are raised to one, so an item always has a place to go.
  hashDef *one = hashNew(0, identityHash);
  EXPECT_EQ(1, one->nbBuckets);
  hashAdd(one, iv(-5));
  EXPECT_TRUE(hashContains(one, iv(-5)));
  hashFree(one);
  hashFree(NULL);
}

TEST(Hash, ToListAndDrainOrder)
{
  hashDef *h = hashNew(3, identityHash);
  for (intptr_t v : {0, 1, 3, 4, 2})
    hashAdd(h, iv(v));
  EXPECT_EQ(5, hashCount(h));
  // Buckets: 0 -> (3, 0), 1 -> (4, 1), 2 -> (2), each added at the front.
  listDef *copy = hashToList(h);
  EXPECT_EQ((std::vector<intptr_t>{2, 1, 4, 0, 3}), testListItems(copy));
  listFree(&copy);
  EXPECT_EQ(5, hashCount(h));

  int firstId = h->buckets[0]->id;
  // The table's nodes are moved out bucket by bucket, so the caller now owns them. The emptied
  // table still works and is filled again below.
  listDef *all = hashDrain(h);
  EXPECT_EQ((std::vector<intptr_t>{3, 0, 4, 1, 2}), testListItems(all));
  EXPECT_EQ(firstId, all->id) << "drain keeps the nodes";
  EXPECT_EQ(0, hashCount(h));
  EXPECT_FALSE(hashContains(h, iv(3)));
  listFree(&all);

  hashAdd(h, memAlloc(8));
  hashFreeWith(h, listFreeItem);
}

}  // namespace
