// A fresh scratch folder for file-layer tests, named by a Windows-form path on every flavour.
//
// On Windows the folder is C:\sfxplat_<pid>_<n>. On the host, drive C: of the stand-in is mapped
// to a private temporary folder for the whole test program, so the same Windows-form paths work.
// `native` names the folder for the standard library and for calls outside the seam.
#pragma once

#include <gtest/gtest.h>
#include <stdint.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/file_system.h"
#include "platform/sys.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>

#include "host/host_seam.h"
#endif

class ScratchFolder {
 public:
  ScratchFolder() {
    static int counter = 0;
    std::string leaf = "sfxplat_" + std::to_string(process_id()) + "_" + std::to_string(++counter);
    win = "C:\\" + leaf;
    native = drive_c_native() + leaf;
    std::error_code ec;
    std::filesystem::remove_all(native, ec);
    std::filesystem::create_directories(native);
    saved_cwd_ = std::filesystem::current_path();
    os_version.platform_id = -1;  // every test starts from the real system family
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::current_path(saved_cwd_, ec);
    os_version.platform_id = -1;
    // Read-only marks would keep the files from going away on Windows.
    for (auto it = std::filesystem::recursive_directory_iterator(native, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      std::string w = win + it->path().string().substr(native.size());
      set_attributes(w.c_str(), nullptr, 0);
    }
    std::filesystem::remove_all(native, ec);
  }

  std::string path(const std::string& relative) const { return win + "\\" + relative; }
  std::string native_path(const std::string& relative) const {
#ifdef _WIN32
    return native + "\\" + relative;
#else
    std::string r = relative;
    for (char& c : r)
      if (c == '\\') c = '/';
    return native + "/" + r;
#endif
  }
  bool exists(const std::string& relative) const {
    std::error_code ec;
    return std::filesystem::exists(native_path(relative), ec);
  }
  void write(const std::string& relative, const std::string& content) const;
  // The current folder of the process becomes the scratch folder (or a folder inside it).
  void enter(const std::string& relative = "") const {
    std::filesystem::current_path(relative.empty() ? native : native_path(relative));
  }

  std::string win;
  std::string native;

 private:
  static long process_id() {
#ifdef _WIN32
    return static_cast<long>(GetCurrentProcessId());
#else
    return static_cast<long>(getpid());
#endif
  }
  static std::string drive_c_native() {
#ifdef _WIN32
    return "C:\\";
#else
    static std::string root;
    if (root.empty()) {
      std::string pattern = (std::filesystem::temp_directory_path() / "sfxdrive_XXXXXX").string();
      char* made = mkdtemp(&pattern[0]);
      root = made ? std::string(made) : std::string("/tmp");
      host_map_drive('C', root.c_str());
      atexit([] { rmdir(root.c_str()); });  // empty by then: each ScratchFolder removes itself
      root += "/";
    }
    return root;
#endif
  }
  std::filesystem::path saved_cwd_;
};

#include <fstream>

inline void ScratchFolder::write(const std::string& relative, const std::string& content) const {
  std::ofstream out(native_path(relative), std::ios::binary);
  out << content;
}
