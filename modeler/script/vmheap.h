// The machine's heap of guarded blocks and its handle table.
//
// Heap: each block is the guard word 0x12345678, the usable bytes (size
// rounded up to 4, not cleared), the guard again; the address handed to the
// host is that of the first usable byte, 8-byte aligned (one spare word
// stands before the leading guard) so that host records holding pointers
// live there.  Live blocks are kept in a table
// keyed by that address, so freeing and membership are constant time.
//
// Handles: a script word never holds a host address.  Every host value a
// script sees (a heap block, a string, a file, a raster, a scene object) is a
// handle: a 32-bit word naming a slot {pointer, kind, generation} of the
// machine's table.  The word is (generation << 24) | slot: always positive,
// 0 is NULL.  A slot's generation moves on when it is released, so a freed
// handle goes stale for good; a word that names no live slot of the expected
// kind is refused with a run-time error by every builtin path, never
// dereferenced.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "vm.h"

// Kinds of host values.  The engine's own below VM_KIND_HOST; a host layer
// numbers its kinds (scene objects, ...) from VM_KIND_HOST.
enum {
  VM_KIND_ANY = -1,     // for lookups: any live handle
  VM_KIND_NONE = 0,
  VM_KIND_BLOCK = 1,    // a bare heap block (NEW, scriptHeapAlloc)
  VM_KIND_STRING = 2,   // scriptStringDef
  VM_KIND_ITERATOR = 3,
  VM_KIND_DARRAY = 4,
  VM_KIND_LIST = 5,
  VM_KIND_FILE = 6,
  VM_KIND_RASTER = 7,
  VM_KIND_IMAGE = 8,
  VM_KIND_WIDGET = 9,   // zvg widgets, windows and menus
  VM_KIND_WINDOW = 10,
  VM_KIND_VECTOR = 11,  // point3dDef seen as vector3d / point3d
  VM_KIND_MATRIX = 12,
  VM_KIND_HOST = 32,
};

// Called once when a block is freed, by any path (a builtin, the FREE
// instruction, the machine's release), before its memory goes: releases what
// the block's record owns outside the heap (list nodes, a stream).  It may
// free other heap blocks.
typedef void (*vmHeapFinalizer)(vmStateDef *vm, void *p);

struct vmHeapBlockDef {
  int size;                  // usable bytes, a multiple of 4
  uint32_t *block;           // raw block: spare word, guard, size bytes, guard
  vmHeapFinalizer finalize;  // NULL: nothing to release
};

// A guarded block of size bytes rounded up to 4, not cleared, recorded in
// the machine.  NULL for size < 0 or above 256 MiB, past the machine's
// heapLimit, or when memory runs out.
void *vmHeapAlloc(vmStateDef *vm, int size);

// Releases the block whose usable bytes start at p and revokes every handle
// of it.  An unknown p reports "Free non allocated block" and frees nothing;
// damaged guards report "Block overwrited at the beginning" / "... at the
// end" and the block is freed all the same.
void vmHeapFree(vmStateDef *vm, void *p);

// Makes the live block p size bytes (rounded up to 4), keeping its first
// bytes and its finalizer, in place when the memory after it is free: a
// buffer grown step by step is then not copied at every step.  Returns the
// block's address; when it moved, the handles of the old address are revoked
// as by vmHeapFree.  NULL, with the block untouched, on the limits of
// vmHeapAlloc, when memory runs out, for a p that is no live block, or when
// its guards are damaged (vmHeapFree reports that).
void *vmHeapResize(vmStateDef *vm, void *p, int size);

// Gives the live block p its finalizer (NULL removes it); 0 when p is no block.
int vmHeapSetFinalizer(vmStateDef *vm, void *p, vmHeapFinalizer fn);

// 1 when p is the address of a live block of this machine.
int vmHeapIsBlock(vmStateDef *vm, const void *p);

// Usable size of the live block p, -1 when p is none.
int vmHeapBlockSize(vmStateDef *vm, const void *p);

// Number of live blocks.
int vmHeapCount(vmStateDef *vm);

// The handle of (ptr, kind): the one already given for that pair, else a new
// one.  0 for NULL ptr, a kind below 1, or a full table (2^24 - 1 slots).
int32_t vmHandleFor(vmStateDef *vm, void *ptr, int kind);

// The same handle, marked as lent when this call makes it: the record stays
// the host's, and the builtins that free records refuse it (vmHandleIsLent).
// A handle already given keeps its mark.
int32_t vmHandleLend(vmStateDef *vm, void *ptr, int kind);
// 1 when h is a live handle marked as lent.
int vmHandleIsLent(vmStateDef *vm, int32_t h);
// For the builtins that free a record: 1, after reporting "Not owned by the
// script (0x%08x)", when h is lent; else 0.
int vmHandleRefuseLent(vmStateDef *vm, int32_t h);

// The pointer of handle h when it names a live slot of that kind (any kind
// for VM_KIND_ANY).  0 gives NULL silently (the null value); any other word
// that fails reports "Illegal Handle (0x%08x)" (names no slot),
// "Stale Handle (0x%08x)" (released) or "Wrong Handle Kind (0x%08x)" and
// gives NULL.
void *vmHandleGet(vmStateDef *vm, int32_t h, int kind);

// The same check without a report: the pointer or NULL.
void *vmHandlePeek(vmStateDef *vm, int32_t h, int kind);

// Kind of a live handle, VM_KIND_NONE for any other word.
int vmHandleKind(vmStateDef *vm, int32_t h);

// Revokes every handle of ptr (whatever the kind): the host calls it when the
// object dies while scripts may still hold it.  Returns how many.
int vmHandleRevoke(vmStateDef *vm, const void *ptr);

// Revokes every handle of each address for which test(address, kind, lent,
// data) gives non-zero: one walk over the table.  Returns how many.
typedef int (*vmHandleTest)(const void *ptr, int kind, int lent, void *data);
int vmHandleRevokeWhere(vmStateDef *vm, vmHandleTest test, void *data);
// Revokes every handle naming an address in [begin, begin + bytes): the host
// calls it when an array of records, or a record with records inside it,
// dies.  Returns how many.
int vmHandleRevokeRange(vmStateDef *vm, const void *begin, size_t bytes);

// Number of live handles.
int vmHandleCount(vmStateDef *vm);

// Used by vmFree: runs the finalizers of the live blocks, then releases the
// table and every block.
void vmHeapRelease(vmStateDef *vm);
