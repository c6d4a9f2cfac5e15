// Debug allocator: every block carries guard bytes before and after the
// caller's area and is tracked with the file and line that made it, so bad
// frees, overruns and leaks are reported (to "mem.dbg" in developer mode).
#pragma once

#include <stddef.h>
#include <stdint.h>

// Initialises once; later calls return at once.  With ZVDEV equal to "TRUE"
// opens "mem.dbg" in the current folder and arms the one message box.
// Registers memReport as an exit handler.
void memInit();

// A new block of size bytes (contents undefined), or NULL for size <= 0 or when
// memory runs out.  The whole 2 MB pages of a block of 2 MB or more are asked
// for as huge pages (memAdviseHugePages).  The file and line default to the caller's own, so
// memAlloc(n) and memAlloc(n, file, line) both name the allocation site.
void *memAlloc(int64_t size, const char *file = __builtin_FILE(), int line = __builtin_LINE());

// Frees a block made by memAlloc.  NULL, unknown pointers and blocks whose
// guards were overwritten are reported and left alone.
void memFree(void *ptr, const char *file = __builtin_FILE(), int line = __builtin_LINE());

// Copy of s in a new block; NULL gives NULL.
char *memStrdup(const char *s, const char *file = __builtin_FILE(), int line = __builtin_LINE());

// Frees ptr and returns a new block of size bytes; the old contents are NOT
// carried over.
void *memRealloc(void *ptr, int64_t size, const char *file = __builtin_FILE(), int line = __builtin_LINE());

// Makes the block ptr (made by memAlloc) size bytes long, keeping its first
// bytes (as many as both sizes hold): in place when the system has room
// after it, otherwise moved, so a buffer grown step by step is not copied and
// faulted in anew at every step.  Returns the block's new address (ptr when
// it stayed), named after this call's site.  NULL, with the block untouched,
// for size <= 0, when memory runs out, or when ptr is no whole block of its
// own with its guards intact (a pool's small block, a freed or unknown
// pointer); such a caller may copy into a new block instead, and memFree
// reports what is wrong with the old one.
void *memResize(void *ptr, int64_t size, const char *file = __builtin_FILE(), int line = __builtin_LINE());

// Zero-filled block of n * size bytes; NULL on overflow or when memory runs out.
void *memCalloc(int64_t n, int64_t size, const char *file = __builtin_FILE(), int line = __builtin_LINE());

// Asks the system to back the whole 2 MB pages inside a block with huge pages
// when they are first written: each is mapped in one step instead of a fault
// and a first touch per 4 KB page, and a buffer walked a row at a time, such
// as a frame or depth buffer, misses the address cache far less often.  Call
// it before the block is filled (memAlloc does for its large blocks); it
// changes no contents and may do nothing.
void memAdviseHugePages(void *ptr, int64_t size);

// Takes memAdviseHugePages back for the 4 KB pages inside [ptr, ptr + size):
// they are mapped one at a time when first written, so that the end of an
// array that fills no whole 2 MB page, or a part that may never be written,
// costs what it uses rather than a whole huge page.  Call it before those
// pages are written; it changes no contents and may do nothing.
void memAdviseSmallPages(void *ptr, int64_t size);

// Asks the system to map every page of a large block at once, before it is
// written: one call instead of a fault per fresh page, for a block whose every
// byte is written next.  Changes no contents and may do nothing.
void memPopulate(void *ptr, int64_t size);

// Gives the whole pages inside [ptr, ptr + size), a part of a block that is
// not read again, back to the system: they read as zeros from then on, and
// the block stays the caller's to free (its bytes outside those pages, the
// allocator's guards among them, are untouched).  May do nothing.
void memRelease(void *ptr, int64_t size);

// Grows the array *ptr of *cap elements of size bytes to hold at least need
// elements: the capacity doubles, starting from first when it is 0, and stops
// at max when max > 0.  The elements kept are copied into a new block, the
// new ones are zero, the old block is freed.  1 when the array holds need
// elements (nothing done when it already did); 0, with *ptr and *cap
// unchanged, when memory runs out or need is above max.
int memGrow(void **ptr, int64_t *cap, int64_t need, int64_t size, int64_t first, int64_t max = 0,
            const char *file = __builtin_FILE(), int line = __builtin_LINE());

// A pool: one tracked block that hands out many small blocks, each freed on
// its own with memFree like any other block (the pool goes when its last block
// does), so a mesh's thousands of corner lists cost one malloc.  Every small
// block sits between guards that memFree checks; freeing one twice, or a
// pointer into the pool that no block starts at, is reported as an unknown
// pointer; a block never freed keeps the pool alive, and the leak report names
// the pool's site.  Small blocks are 4-byte aligned (for int arrays; those of
// memPoolAlloc8 8-byte aligned) and their sizes rounded up to 4 bytes.
struct memPoolDef;
// A pool with room for blocks small blocks of bytes bytes in all; NULL when
// memory runs out (or for blocks <= 0).
memPoolDef *memPoolNew(int64_t blocks, int64_t bytes, const char *file = __builtin_FILE(),
                       int line = __builtin_LINE());
// A small block of size bytes from the pool; a block of its own (memAlloc)
// when pool is NULL or full.  NULL for size <= 0 or when memory runs out.
void *memPoolAlloc(memPoolDef *pool, int64_t size, const char *file = __builtin_FILE(), int line = __builtin_LINE());
// As memPoolAlloc, the small block starting at a multiple of 8 bytes, for a
// record holding pointers or doubles: it may take one 4-byte unit of the pool
// more than its size (its front guard moved on), which the pool's bytes count.
void *memPoolAlloc8(memPoolDef *pool, int64_t size, const char *file = __builtin_FILE(), int line = __builtin_LINE());
// count small blocks of size bytes each, laid one after another: returns the
// first, and block k starts k * memPoolStride(size) bytes after it.  Each is a
// small block like those of memPoolAlloc (its own guards, freed on its own).
// NULL, nothing taken, when pool is NULL, count or size is <= 0, or the pool
// has no room left for all of them.
void *memPoolAllocRun(memPoolDef *pool, int64_t count, int64_t size);
// The distance between the starts of two blocks of size bytes in a run.
inline int64_t memPoolStride(int64_t size) { return (size + 3) / 4 * 4 + 4; }
// The maker is done with the pool: it goes at once when no block was taken,
// otherwise with its last block.  NULL is ignored.
void memPoolDone(memPoolDef *pool);
// Tests: live pools.
int64_t memLivePools();

// Writes msg and a newline to "mem.dbg" when it is open; otherwise nothing.
void memLog(const char *msg);

// printf-style memLog; the line is bounded, never truncated into garbage.
void memLogf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// The exit handler: the leak report, written only when "mem.dbg" is open.
void memReport();

// Untracked allocation: size <= 0 gives NULL; running out of memory ends the
// process with exit code 2.
void *sysAlloc(int64_t size);
void *sysRealloc(void *p, int64_t size);
void sysFree(void *p);
char *sysStrdup(const char *s);

// Introspection for tests and statistics.
int64_t memBytesAllocated();
int64_t memPeakAllocated();
int64_t memLiveBlocks();
int64_t memAllocationCount();
// Faults found in blocks handed out since memReset: frees of a pointer that is
// no live block (freed already, or never made), and blocks whose front or
// back guard was overwritten.  Allocation failures are not faults.
int64_t memFaultCount();
// Called with the report of every such fault as it is found (the line written
// to "mem.dbg", in any mode); memReset keeps it.  NULL (the default) calls
// nothing.  Returns the hook set before.
typedef void (*memFaultHook)(const char *text);
memFaultHook memSetFaultHook(memFaultHook hook);
// 1 when ptr is a live tracked block or a live small block of a pool.
int memIsLive(const void *ptr);
// Calls fn for every live block, in bucket order.
typedef void (*memVisitFn)(const void *ptr, int64_t size, const char *file, int line, int64_t serial,
                           void *ctx);
void memForEachLive(memVisitFn fn, void *ctx);

// The message box the allocator shows for its first problem; the platform layer
// installs warningBox here.  NULL (the default) shows nothing.
typedef void (*memBoxHook)(const char *text);
void memSetBoxHook(memBoxHook hook);

// Tests: the serial the next block gets (to check the counter past 2^31).
void memSetNextSerialForTests(int64_t next);

// Tests: the n-th memAlloc from now (n >= 1) fails as if memory ran out; the
// others succeed.  0 turns the switch off.  memFailPending is the number of
// allocations until the failing one, 0 once it has happened (or with the
// switch off), so a loop over n = 1, 2, ... stops at the first n the
// operation does not reach; memFailNth(memFailPending()) re-arms a switch
// that was turned off for a while.
void memFailNth(int64_t n);
int64_t memFailPending();

// Tests: closes "mem.dbg" and clears the initialised flag so memInit reads the
// environment again, turns memFailNth off and sets memFaultCount to 0.  Live
// blocks stay tracked.
void memReset();
