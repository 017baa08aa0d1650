/*
 * Lists a folder tree depth first into one flat vector, and deletes a tree by going through that
 * same list backwards. The walk reads one folder to its end, closes the search, sorts the names
 * and only then descends, so a deep tree does not hold a search open for each level. A folder is
 * listed before its contents, and the removal depends on that order. A folder's member name, with
 * its closing slash, is the prefix for what it holds.
 */
#include "folder_walk.h"

#include <algorithm>

#include "platform/sys.h"
#include "tool_file.h"

namespace {

constexpr uint32_t AttrDirectory = 0x10;
constexpr uint32_t AttrReparsePoint = 0x400;
// Deeper trees than this are refused rather than followed (a link loop the system did not mark).
constexpr int DepthLimit = 128;

// The paths are compared unit by unit with both slashes equal, and on Windows ASCII letters match
// in either case: "C:/Out/a.exe" equals "c:\out\A.EXE". Nothing is resolved, so a skip path must
// be spelled from the same root as the walk.
bool same_path(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i] == u'/' ? u'\\' : a[i];
    char16_t y = b[i] == u'/' ? u'\\' : b[i];
#ifdef _WIN32
    if (x < 128 && y < 128) {
      x = static_cast<char16_t>(x >= 'A' && x <= 'Z' ? x + 32 : x);
      y = static_cast<char16_t>(y >= 'A' && y <= 'Z' ? y + 32 : y);
    }
#endif
    if (x != y) return false;
  }
  return true;
}

bool walk(const std::u16string& folder, const std::string& prefix, int depth, const std::vector<std::u16string>& skip,
          std::vector<FolderItem>* out, std::string* error) {
  if (depth > DepthLimit) {
    *error = "folders are nested deeper than 128 levels (a link loop?): " + prefix;
    return false;
  }
  std::vector<SysFindDataW> found;
  SysFindDataW data;
  std::u16string pattern = join_path(folder, u"*");
  SysHandle search = sys_find_first_file_w(pattern.c_str(), &data);
  if (search == SysInvalidHandle) {
    // An empty result is a success with nothing to list; other errors stop the whole walk.
    if (sys_last_error() == SysErrorFileNotFound || sys_last_error() == SysErrorNoMoreFiles) return true;
    *error = "cannot list the folder " + display_of(folder);
    return false;
  }
  do {
    std::u16string name(data.name);
    if (name == u"." || name == u"..") continue;
    found.push_back(data);
  } while (sys_find_next_file_w(search, &data));
  sys_find_close(search);
  std::sort(found.begin(), found.end(), [](const SysFindDataW& a, const SysFindDataW& b) {
    return std::u16string(a.name) < std::u16string(b.name);
  });
  for (const SysFindDataW& f : found) {
    FolderItem item;
    item.path = join_path(folder, f.name);
    bool skipped = false;
    for (const std::u16string& s : skip) skipped = skipped || same_path(s, item.path);
    // Skipping a folder here also leaves out everything below it, as the recursion is not reached.
    if (skipped) continue;
    item.is_folder = (f.attributes & AttrDirectory) != 0;
    item.member_name = prefix + utf8_of(f.name) + (item.is_folder ? "/" : "");
    item.attributes = f.attributes;
    item.size = item.is_folder ? 0 : f.size;
    item.mtime = f.last_write_time;
    if (item.is_folder && (f.attributes & AttrReparsePoint)) continue;
    out->push_back(item);
    if (item.is_folder && !walk(item.path, item.member_name, depth + 1, skip, out, error)) return false;
  }
  return true;
}

}  // namespace

bool walk_folder(const std::u16string& root, const std::vector<std::u16string>& skip, std::vector<FolderItem>* out,
                 std::string* error) {
  out->clear();
  return walk(root, std::string(), 0, skip, out, error);
}

void remove_tree(const std::u16string& path) {
  std::vector<FolderItem> items;
  std::string error;
  walk_folder(path, std::vector<std::u16string>(), &items, &error);
  // Going backwards empties each folder before its own turn comes. The result of the walk is not
  // checked, so after a failure the items listed so far are still removed.
  for (size_t i = items.size(); i-- > 0;) {
    sys_set_file_attributes_w(items[i].path.c_str(), 0);
    if (items[i].is_folder) {
      remove_folder(items[i].path);
    } else {
      remove_file(items[i].path);
    }
  }
  sys_set_file_attributes_w(path.c_str(), 0);
  remove_folder(path);
}
