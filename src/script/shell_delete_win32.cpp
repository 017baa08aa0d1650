#include <windows.h>
#include <shellapi.h>

#include "script/shell_delete_win32.h"
#include "platform/path.h"
#include "platform/str.h"

bool shell_delete_tree(const char* path) {
  // The source is a list of names ended by an empty one.
  char source[PathCapacity + 1];
  if (str_length(path) >= PathCapacity) return false;
  char* end = str_copy(source, path);
  end[1] = 0;
  SHFILEOPSTRUCTA operation;
  ZeroMemory(&operation, sizeof operation);
  operation.wFunc = FO_DELETE;
  operation.pFrom = source;
  operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION;
  return SHFileOperationA(&operation) == 0 && !operation.fAnyOperationsAborted;
}
