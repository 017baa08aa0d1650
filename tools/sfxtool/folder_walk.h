// The files and folders under a folder, in the order they go into an installer: depth first,
// each folder before what it holds, names sorted by their UTF-16 units within a folder.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct FolderItem {
  std::u16string path;      // full path on this system
  std::string member_name;  // UTF-8, "/" separators, relative to the walked folder; folders end in "/"
  bool is_folder;
  uint32_t attributes;      // as the system reports them
  uint64_t size;
  uint64_t mtime;           // last write, UTC FILETIME
};

// False with `error` set when the folder cannot be listed. Paths in `skip` (the installer being
// written) are left out; links and junctions to folders are not followed.
bool walk_folder(const std::u16string& root, const std::vector<std::u16string>& skip, std::vector<FolderItem>* out,
                 std::string* error);

// Removes the folder and everything below it (read-only files too); what cannot be removed stays.
void remove_tree(const std::u16string& path);
