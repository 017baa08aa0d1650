// The result of the file layer's operations that can fail without a message.
#pragma once

#include <stdint.h>

enum class FileResult : uint32_t {
  Done = 0,
  Failed = 1,
  ParentMissing = 2,  // make_folder only: the folder above does not exist
};
