#include "platform/mem.h"

#include "platform/sys.h"

void* mem_alloc(uint32_t size) { return sys_heap_alloc(size); }

void mem_free(void* block) {
  if (block) sys_heap_free(block);
}

void* mem_realloc(void* block, uint32_t size) {
  if (!block) return sys_heap_alloc(size);
  return sys_heap_realloc(block, size);
}

// The loops stay byte loops on purpose: they are called on short strings and headers only; bulk
// data (member contents, the output window) is moved by the codecs themselves. The fuzz flavour
// hands them to the sanitizer's own memset and memcpy, which check the whole range at once: a
// run there clears the engine's state block, and byte by byte under ASan that cost an eighth of it.
void* mem_set(void* dst, int value, uint32_t count) {
#ifdef SFX_FUZZ
  return __builtin_memset(dst, value, count);
#endif
  uint8_t* d = static_cast<uint8_t*>(dst);
  while (count--) *d++ = static_cast<uint8_t>(value);
  return dst;
}

void* mem_copy(void* dst, const void* src, uint32_t count) {
#ifdef SFX_FUZZ
  return __builtin_memcpy(dst, src, count);
#endif
  uint8_t* d = static_cast<uint8_t*>(dst);
  const uint8_t* s = static_cast<const uint8_t*>(src);
  while (count--) *d++ = *s++;
  return dst;
}

void* mem_move(void* dst, const void* src, uint32_t count) {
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
