// Heap blocks and byte loops. Blocks come straight from the process heap and carry no header of
// their own; the owner frees them with mem_free. Allocation failures return null and never throw.
#pragma once

#include <stddef.h>
#include <stdint.h>

void* mem_alloc(uint32_t size);
void mem_free(void* block);
void* mem_realloc(void* block, uint32_t size);

void* mem_set(void* dst, int value, uint32_t count);
void* mem_copy(void* dst, const void* src, uint32_t count);  // regions must not overlap
void* mem_move(void* dst, const void* src, uint32_t count);  // overlapping regions allowed
