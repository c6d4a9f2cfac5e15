// Heap blocks and handles of the register machine.
//
// Both tables find records by host address through one small open-addressing
// map (linear probing, deleted entries left as tombstones until the next
// rehash).  The handle map may hold one address several times, once per kind
// it was handed out as.
#include "vmheap.h"

#include <string.h>

#include "zvmem.h"

namespace {

const uintptr_t MAP_EMPTY = 0, MAP_DELETED = 1;

struct addrMapDef {
  int capacity;       // a power of two, 0 before the first insert
  int count;          // live entries
  int used;           // live entries and tombstones
  uintptr_t *keys;
  uintptr_t *vals;
};

int mapSlot(const addrMapDef *m, uintptr_t key)
{
  uint64_t h = (uint64_t)(key >> 2) * 0x9E3779B97F4A7C15ull;
  return (int)(h >> 32) & (m->capacity - 1);
}

void mapFree(addrMapDef *m)
{
  if (m->keys)
    memFree(m->keys);
  if (m->vals)
    memFree(m->vals);
  memset(m, 0, sizeof *m);
}

int mapRehash(addrMapDef *m, int capacity)
{
  addrMapDef grown = {capacity, 0, 0, NULL, NULL};
  grown.keys = (uintptr_t *)memCalloc(capacity, sizeof(uintptr_t));
  grown.vals = (uintptr_t *)memCalloc(capacity, sizeof(uintptr_t));
  if (!grown.keys || !grown.vals) {
    mapFree(&grown);
    return 0;
  }
  for (int i = 0; i < m->capacity; i++) {
    if (m->keys[i] <= MAP_DELETED)
      continue;
    int j = mapSlot(&grown, m->keys[i]);
    while (grown.keys[j] != MAP_EMPTY)
      j = (j + 1) & (capacity - 1);
    grown.keys[j] = m->keys[i];
    grown.vals[j] = m->vals[i];
    grown.count++;
  }
  grown.used = grown.count;
  mapFree(m);
  *m = grown;
  return 1;
}

// Room for one more entry: after it the next insert cannot fail.
int mapReserve(addrMapDef *m)
{
  if ((m->used + 1) * 4 > m->capacity * 3) {
    int capacity = m->capacity ? m->capacity : 64;
    while ((m->count + 1) * 2 > capacity)
      capacity *= 2;
    if (!mapRehash(m, capacity))
      return 0;
  }
  return 1;
}

int mapInsert(addrMapDef *m, uintptr_t key, uintptr_t val)
{
  if (!mapReserve(m))
    return 0;
  int i = mapSlot(m, key);
  while (m->keys[i] > MAP_DELETED)
    i = (i + 1) & (m->capacity - 1);
  if (m->keys[i] == MAP_EMPTY)
    m->used++;
  m->keys[i] = key;
  m->vals[i] = val;
  m->count++;
  return 1;
}

// The entries of key, one after the other: start with *cursor = -1; returns
// the entry's position, -1 after the last.
int mapNext(const addrMapDef *m, uintptr_t key, int *cursor)
{
  if (!m->capacity)
    return -1;
  int i = *cursor < 0 ? mapSlot(m, key) : ((*cursor + 1) & (m->capacity - 1));
  for (int probes = 0; probes < m->capacity && m->keys[i] != MAP_EMPTY; probes++) {
    if (m->keys[i] == key) {
      *cursor = i;
      return i;
    }
    i = (i + 1) & (m->capacity - 1);
  }
  return -1;
}

void mapRemoveAt(addrMapDef *m, int i)
{
  m->keys[i] = MAP_DELETED;
  m->vals[i] = 0;
  m->count--;
}

// Handle words: (generation << 24) | slot; slot 0 is never used.  Many slots
// (a script may walk every face of a large mesh), few generations: a slot is
// retired after 127 values, which costs little.
const int SLOT_BITS = 24;
const int32_t SLOT_MASK = (1 << SLOT_BITS) - 1;
const int32_t GEN_MAX = 127;  // keeps every handle positive

struct handleSlotDef {
  void *ptr;         // NULL while free
  int32_t kind;      // VM_KIND_NONE while free
  int32_t gen;       // 1..GEN_MAX; a retired slot stays at GEN_MAX + 1
  int32_t nextFree;  // free list link, 0 at the end
  int32_t lent;      // 1: the host owns the record, the script may not free it
};

}  // namespace

struct vmHeapDef {
  addrMapDef blocks;  // usable address -> vmHeapBlockDef *
};

struct vmHandleTableDef {
  int top;                 // slots in use or used once: 1..top-1
  int capacity;
  handleSlotDef *slots;
  int32_t freeHead;        // first free slot, 0 when none
  int live;
  addrMapDef byPtr;        // pointer -> slot (one entry per kind)
};

namespace {

vmHeapDef *heapOf(vmStateDef *vm)
{
  if (!vm->heapBlocks) {
    vm->heapBlocks = (vmHeapDef *)memCalloc(1, sizeof(vmHeapDef));
  }
  return vm->heapBlocks;
}

vmHandleTableDef *handlesOf(vmStateDef *vm)
{
  if (!vm->handles)
    vm->handles = (vmHandleTableDef *)memCalloc(1, sizeof(vmHandleTableDef));
  return vm->handles;
}

void releaseSlot(vmHandleTableDef *t, int32_t i)
{
  handleSlotDef *s = &t->slots[i];
  s->ptr = NULL;
  s->kind = VM_KIND_NONE;
  s->gen++;
  t->live--;
  // A slot whose generations are used up is retired, so no stale word can
  // ever name a new value.
  if (s->gen <= GEN_MAX) {
    s->nextFree = t->freeHead;
    t->freeHead = i;
  }
}

int32_t takeSlot(vmHandleTableDef *t)
{
  if (t->freeHead) {
    int32_t i = t->freeHead;
    t->freeHead = t->slots[i].nextFree;
    return i;
  }
  if (t->top == 0)
    t->top = 1;
  if (t->top > SLOT_MASK)
    return 0;
  if (t->top >= t->capacity) {
    void *slots = t->slots;
    int64_t capacity = t->capacity;
    if (!memGrow(&slots, &capacity, (int64_t)t->top + 1, sizeof(handleSlotDef), 256, (int64_t)SLOT_MASK + 1))
      return 0;
    t->slots = (handleSlotDef *)slots;
    t->capacity = (int)capacity;
  }
  int32_t i = t->top++;
  t->slots[i].gen = 1;
  return i;
}

// 0 when h names a live slot of that kind, else the error text's format.
const char *checkHandle(vmStateDef *vm, int32_t h, int kind, void **out)
{
  *out = NULL;
  vmHandleTableDef *t = vm->handles;
  int32_t i = h & SLOT_MASK, gen = (int32_t)((uint32_t)h >> SLOT_BITS);
  if (h <= 0 || !t || i == 0 || i >= t->top)
    return "Illegal Handle (0x%08x)";
  handleSlotDef *s = &t->slots[i];
  if (s->gen != gen || !s->ptr)
    return gen >= 1 && gen < s->gen ? "Stale Handle (0x%08x)" : "Illegal Handle (0x%08x)";
  if (kind != VM_KIND_ANY && s->kind != kind)
    return "Wrong Handle Kind (0x%08x)";
  *out = s->ptr;
  return NULL;
}

}  // namespace

void *vmHeapAlloc(vmStateDef *vm, int size)
{
  if (size < 0 || size > (1 << 28))
    return NULL;
  int rounded = (size + 3) & ~3;
  if (vm->heapLimit > 0 && vm->heapBytes + rounded > vm->heapLimit)
    return NULL;
  vmHeapDef *heap = heapOf(vm);
  vmHeapBlockDef *rec = (vmHeapBlockDef *)memAlloc(sizeof(vmHeapBlockDef));
  uint32_t *block = (uint32_t *)memAlloc((int64_t)rounded + 12);
  if (!heap || !rec || !block) {
    if (rec)
      memFree(rec);
    if (block)
      memFree(block);
    return NULL;
  }
  rec->size = rounded;
  rec->block = block;
  rec->finalize = NULL;
  block[0] = 0;
  block[1] = VM_HEAP_GUARD;
  block[2 + rounded / 4] = VM_HEAP_GUARD;
  if (!mapInsert(&heap->blocks, (uintptr_t)(block + 2), (uintptr_t)rec)) {
    memFree(block);
    memFree(rec);
    return NULL;
  }
  vm->heapBytes += rounded;
  return block + 2;
}

void vmHeapFree(vmStateDef *vm, void *p)
{
  vmHeapDef *heap = vm->heapBlocks;
  int cursor = -1;
  int at = heap && p ? mapNext(&heap->blocks, (uintptr_t)p, &cursor) : -1;
  if (at < 0) {
    vmError(vm, "Free non allocated block");
    return;
  }
  vmHeapBlockDef *rec = (vmHeapBlockDef *)heap->blocks.vals[at];
  if (vmHeapFinalizer fn = rec->finalize) {
    // The finalizer may free other blocks: the map is looked up again after.
    rec->finalize = NULL;
    fn(vm, p);
    cursor = -1;
    at = mapNext(&heap->blocks, (uintptr_t)p, &cursor);
    if (at < 0)
      return;  // the finalizer freed the block itself
  }
  if (rec->block[1] != VM_HEAP_GUARD)
    vmError(vm, "Block overwrited at the beginning");
  if (rec->block[2 + rec->size / 4] != VM_HEAP_GUARD)
    vmError(vm, "Block overwrited at the end");
  mapRemoveAt(&heap->blocks, at);
  vm->heapBytes -= rec->size;
  vmHandleRevoke(vm, p);
  memFree(rec->block);
  memFree(rec);
}

void *vmHeapResize(vmStateDef *vm, void *p, int size)
{
  vmHeapDef *heap = vm->heapBlocks;
  if (!heap || !p || size < 0 || size > (1 << 28) || !mapReserve(&heap->blocks))
    return NULL;
  // Looked up after the reserve, which may have rehashed the map: a moved
  // block's new key then goes in without failing.
  int cursor = -1;
  int at = mapNext(&heap->blocks, (uintptr_t)p, &cursor);
  if (at < 0)
    return NULL;
  vmHeapBlockDef *rec = (vmHeapBlockDef *)heap->blocks.vals[at];
  int rounded = (size + 3) & ~3;
  if (vm->heapLimit > 0 && rounded > rec->size && vm->heapBytes + (rounded - rec->size) > vm->heapLimit)
    return NULL;
  if (rec->block[1] != VM_HEAP_GUARD || rec->block[2 + rec->size / 4] != VM_HEAP_GUARD)
    return NULL;
  uint32_t *block = (uint32_t *)memResize(rec->block, (int64_t)rounded + 12);
  if (!block)
    return NULL;
  block[2 + rounded / 4] = VM_HEAP_GUARD;
  vm->heapBytes += rounded - rec->size;
  rec->size = rounded;
  rec->block = block;
  if (block + 2 != p) {
    mapRemoveAt(&heap->blocks, at);
    mapInsert(&heap->blocks, (uintptr_t)(block + 2), (uintptr_t)rec);
    vmHandleRevoke(vm, p);
  }
  return block + 2;
}

int vmHeapSetFinalizer(vmStateDef *vm, void *p, vmHeapFinalizer fn)
{
  int cursor = -1;
  int at = vm->heapBlocks && p ? mapNext(&vm->heapBlocks->blocks, (uintptr_t)p, &cursor) : -1;
  if (at < 0)
    return 0;
  ((vmHeapBlockDef *)vm->heapBlocks->blocks.vals[at])->finalize = fn;
  return 1;
}

int vmHeapIsBlock(vmStateDef *vm, const void *p) { return vmHeapBlockSize(vm, p) >= 0; }

int vmHeapBlockSize(vmStateDef *vm, const void *p)
{
  int cursor = -1;
  if (!vm->heapBlocks || !p)
    return -1;
  int at = mapNext(&vm->heapBlocks->blocks, (uintptr_t)p, &cursor);
  return at < 0 ? -1 : ((vmHeapBlockDef *)vm->heapBlocks->blocks.vals[at])->size;
}

int vmHeapCount(vmStateDef *vm) { return vm->heapBlocks ? vm->heapBlocks->blocks.count : 0; }

namespace {

// The handle of (ptr, kind); *made tells whether its slot is new.
int32_t handleFor(vmStateDef *vm, void *ptr, int kind, int *made)
{
  *made = 0;
  if (!ptr || kind < 1)
    return 0;
  vmHandleTableDef *t = handlesOf(vm);
  if (!t)
    return 0;
  int cursor = -1, at;
  while ((at = mapNext(&t->byPtr, (uintptr_t)ptr, &cursor)) >= 0) {
    int32_t i = (int32_t)t->byPtr.vals[at];
    if (t->slots[i].kind == kind)
      return (t->slots[i].gen << SLOT_BITS) | i;
  }
  int32_t i = takeSlot(t);
  if (!i)
    return 0;
  if (!mapInsert(&t->byPtr, (uintptr_t)ptr, (uintptr_t)i)) {
    t->live++;
    releaseSlot(t, i);
    return 0;
  }
  t->slots[i].ptr = ptr;
  t->slots[i].kind = kind;
  t->slots[i].lent = 0;
  t->live++;
  *made = 1;
  return (t->slots[i].gen << SLOT_BITS) | i;
}

}  // namespace

int32_t vmHandleFor(vmStateDef *vm, void *ptr, int kind)
{
  int made;
  return handleFor(vm, ptr, kind, &made);
}

int32_t vmHandleLend(vmStateDef *vm, void *ptr, int kind)
{
  int made;
  int32_t h = handleFor(vm, ptr, kind, &made);
  if (made)
    vm->handles->slots[h & SLOT_MASK].lent = 1;
  return h;
}

int vmHandleIsLent(vmStateDef *vm, int32_t h)
{
  void *p;
  if (checkHandle(vm, h, VM_KIND_ANY, &p))
    return 0;
  return vm->handles->slots[h & SLOT_MASK].lent;
}

int vmHandleRefuseLent(vmStateDef *vm, int32_t h)
{
  if (!vmHandleIsLent(vm, h))
    return 0;
  vmError(vm, "Not owned by the script (0x%08x)", (unsigned)h);
  return 1;
}

void *vmHandleGet(vmStateDef *vm, int32_t h, int kind)
{
  void *p;
  if (h == 0)
    return NULL;
  const char *fault = checkHandle(vm, h, kind, &p);
  if (fault)
    vmError(vm, fault, (unsigned)h);
  return p;
}

void *vmHandlePeek(vmStateDef *vm, int32_t h, int kind)
{
  void *p;
  checkHandle(vm, h, kind, &p);
  return p;
}

int vmHandleKind(vmStateDef *vm, int32_t h)
{
  void *p;
  if (checkHandle(vm, h, VM_KIND_ANY, &p))
    return VM_KIND_NONE;
  return vm->handles->slots[h & SLOT_MASK].kind;
}

int vmHandleRevoke(vmStateDef *vm, const void *ptr)
{
  vmHandleTableDef *t = vm->handles;
  if (!t || !ptr)
    return 0;
  int n = 0, cursor = -1, at;
  while ((at = mapNext(&t->byPtr, (uintptr_t)ptr, &cursor)) >= 0) {
    releaseSlot(t, (int32_t)t->byPtr.vals[at]);
    mapRemoveAt(&t->byPtr, at);
    n++;
  }
  return n;
}

int vmHandleRevokeWhere(vmStateDef *vm, vmHandleTest test, void *data)
{
  vmHandleTableDef *t = vm->handles;
  if (!t || !t->live)
    return 0;
  int n = 0;
  for (int32_t i = 1; i < t->top; i++)
    if (t->slots[i].ptr && test(t->slots[i].ptr, t->slots[i].kind, t->slots[i].lent, data))
      n += vmHandleRevoke(vm, t->slots[i].ptr);  // every kind of that address
  return n;
}

int vmHandleRevokeRange(vmStateDef *vm, const void *begin, size_t bytes)
{
  struct rangeDef {
    uintptr_t lo, hi;
  } range = {(uintptr_t)begin, (uintptr_t)begin + bytes};
  if (!begin || !bytes)
    return 0;
  return vmHandleRevokeWhere(
      vm,
      [](const void *p, int, int, void *data) {
        const rangeDef *r = (const rangeDef *)data;
        return (int)((uintptr_t)p >= r->lo && (uintptr_t)p < r->hi);
      },
      &range);
}

int vmHandleCount(vmStateDef *vm) { return vm->handles ? vm->handles->live : 0; }

void vmHeapRelease(vmStateDef *vm)
{
  if (vmHeapDef *heap = vm->heapBlocks) {
    // Finalizers first, while every block is still there.  They may free or
    // make blocks, so they run from a list of addresses taken beforehand.
    int pending = 0;
    uintptr_t *addrs = heap->blocks.count ? (uintptr_t *)memAlloc((int64_t)heap->blocks.count * sizeof(uintptr_t)) : NULL;
    for (int i = 0; addrs && i < heap->blocks.capacity; i++)
      if (heap->blocks.keys[i] > MAP_DELETED && ((vmHeapBlockDef *)heap->blocks.vals[i])->finalize)
        addrs[pending++] = heap->blocks.keys[i];
    for (int k = 0; k < pending; k++) {
      int cursor = -1;
      int at = mapNext(&heap->blocks, addrs[k], &cursor);
      vmHeapBlockDef *rec = at < 0 ? NULL : (vmHeapBlockDef *)heap->blocks.vals[at];
      if (rec && rec->finalize) {
        vmHeapFinalizer fn = rec->finalize;
        rec->finalize = NULL;
        fn(vm, (void *)addrs[k]);
      }
    }
    if (addrs)
      memFree(addrs);
    for (int i = 0; i < heap->blocks.capacity; i++) {
      if (heap->blocks.keys[i] <= MAP_DELETED)
        continue;
      vmHeapBlockDef *rec = (vmHeapBlockDef *)heap->blocks.vals[i];
      memFree(rec->block);
      memFree(rec);
    }
    mapFree(&heap->blocks);
    memFree(heap);
    vm->heapBlocks = NULL;
    vm->heapBytes = 0;
  }
  if (vmHandleTableDef *t = vm->handles) {
    mapFree(&t->byPtr);
    if (t->slots)
      memFree(t->slots);
    memFree(t);
    vm->handles = NULL;
  }
}
