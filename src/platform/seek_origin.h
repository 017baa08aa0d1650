// Where a file position is counted from: the values of the platform's move methods.
#pragma once

#include <stdint.h>

enum class SeekOrigin : uint32_t { Begin = 0, Current = 1, End = 2 };
