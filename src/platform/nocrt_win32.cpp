// What the compiler expects of a C and C++ runtime, for a module that links none: the memory
// functions that code generation may call, operator new/delete over the process heap, and the
// pure-virtual trap. Allocation failures return null (no exceptions anywhere in the module).
#include <stddef.h>
#include <stdint.h>

#include "platform/mem.h"

// These must not be recognised as memset/memcpy loops, or they would call themselves.
#define SFX_NO_LOOP_CALLS __attribute__((optimize("no-tree-loop-distribute-patterns")))

extern "C" {

SFX_NO_LOOP_CALLS void* memset(void* dst, int value, size_t count) {
  uint8_t* d = static_cast<uint8_t*>(dst);
  while (count--) *d++ = static_cast<uint8_t>(value);
  return dst;
}

SFX_NO_LOOP_CALLS void* memcpy(void* dst, const void* src, size_t count) {
  uint8_t* d = static_cast<uint8_t*>(dst);
  const uint8_t* s = static_cast<const uint8_t*>(src);
  while (count--) *d++ = *s++;
  return dst;
}

SFX_NO_LOOP_CALLS void* memmove(void* dst, const void* src, size_t count) {
  uint8_t* d = static_cast<uint8_t*>(dst);
  const uint8_t* s = static_cast<const uint8_t*>(src);
  if (d < s) {
    while (count--) *d++ = *s++;
  } else {
    d += count;
    s += count;
    while (count--) *--d = *--s;
  }
  return dst;
}

SFX_NO_LOOP_CALLS int memcmp(const void* a, const void* b, size_t count) {
  const uint8_t* p = static_cast<const uint8_t*>(a);
  const uint8_t* q = static_cast<const uint8_t*>(b);
  for (; count; --count, ++p, ++q)
    if (*p != *q) return *p < *q ? -1 : 1;
  return 0;
}

void __cxa_pure_virtual() { __builtin_trap(); }

}  // extern "C"

void* operator new(size_t size) { return mem_alloc(static_cast<uint32_t>(size)); }
void* operator new[](size_t size) { return mem_alloc(static_cast<uint32_t>(size)); }
void operator delete(void* block) noexcept { mem_free(block); }
void operator delete[](void* block) noexcept { mem_free(block); }
void operator delete(void* block, size_t) noexcept { mem_free(block); }
void operator delete[](void* block, size_t) noexcept { mem_free(block); }
