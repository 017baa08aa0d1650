// The hostile archives of tests/data/hostile (made by hostile.py, which holds the table as well):
// each through the engine with a front end that answers the replace question as the case says;
// exit code, error lines and the whole destination tree afterwards, nothing beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/exit_status.h"
#include "platform/file_fixture.h"
#include "platform/file_system.h"
#include "platform/str.h"
#include "zip/engine.h"
#include "zip/frontend.h"
#include "zip/info_log.h"
#include "zip/selection.h"
#include "zip/stop_state.h"

namespace {

struct HostileCase {
  std::string name, archive;
  char answer = 'N';
  uint32_t exit = 0;
  bool fold = false, tool_only = false;
  std::map<std::string, std::pair<std::string, bool>> existing;
  std::map<std::string, std::string> tree;
  std::vector<std::string> errors;
};

std::string unhex(const std::string& h) {
  std::string out;
  for (size_t i = 0; i + 1 < h.size(); i += 2) out += static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16));
  return out;
}

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, sep)) parts.push_back(part);
  return parts;
}

std::string data_folder() { return std::string(SFX_SOURCE_DIR) + "/tests/data/hostile/"; }

std::vector<HostileCase> load_cases() {
  std::ifstream in(data_folder() + "cases.tsv");
  std::vector<HostileCase> cases;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f = split(line, '\t');
    if (f.size() != 8) continue;
    HostileCase c;
    c.name = f[0];
    c.archive = f[1];
    c.answer = f[2][0];
    c.exit = static_cast<uint32_t>(std::stoul(f[3]));
    c.fold = f[4].find("fold") != std::string::npos;
    c.tool_only = f[4].find("tool_only") != std::string::npos;
    if (f[5] != "-")
      for (auto& e : split(f[5], ',')) {
        auto p = split(e, ':');
        c.existing[unhex(p[0])] = {unhex(p[1]), p[2] == "1"};
      }
    if (f[6] != "-")
      for (auto& e : split(f[6], ',')) {
        auto p = split(e, ':');
        c.tree[unhex(p[0])] = p.size() > 1 ? unhex(p[1]) : "";
      }
    if (f[7] != "-")
      for (auto& e : split(f[7], ',')) c.errors.push_back(unhex(e));
    cases.push_back(c);
  }
  return cases;
}

std::string read_all(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> error_lines;
char answer;

void record_line(bool error, const char* text) {
  if (error) error_lines.push_back(text);
}
void answer_replace(char* a, char*, uint64_t, uint32_t) { *a = answer; }

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
  return s;
}

}  // namespace

TEST(Hostile, TableOfArchives) {
  std::vector<HostileCase> cases = load_cases();
  ASSERT_GE(cases.size(), 10u);
  for (const HostileCase& c : cases) {
    if (c.tool_only) continue;
    SCOPED_TRACE(c.name);
    ScratchFolder dir;
    std::ifstream src(data_folder() + c.archive, std::ios::binary);
    std::stringstream bytes;
    bytes << src.rdbuf();
    dir.write("arc.zip", bytes.str());
    std::filesystem::create_directories(dir.native_path("out"));
    for (auto& e : c.existing) {
      dir.write("out\\" + e.first, e.second.first);
      if (e.second.second) set_attributes(dir.path("out\\" + e.first).c_str(), nullptr, AttrReadOnly);
    }
    error_lines.clear();
    answer = c.answer;
    frontend = Frontend();
    frontend.log_append = record_line;
    frontend.ask_replace = answer_replace;
    stop_state = StopRunning;
    reset_exit_status();
    selection_init();
    pattern_add_name(selection_lists.include_masks, "*");
    engine_options = EngineOptions();
    str_copy(engine_options.archive_path, dir.path("arc.zip").c_str());
    dir.enter("out");
    engine_run();
    dir.enter();
    selection_destroy();
    EXPECT_EQ(exit_status.code, c.exit);
    std::vector<std::string> want;
    for (std::string w : c.errors) {
      size_t at = w.find("{archive}");
      // The log is in the ANSI code page, the table in UTF-8.
      wchar16 wide[2048];
      char ansi[2048];
      utf8_to_wide(w.c_str(), wide, 2048);
      if (!wide_to_ansi(wide, ansi, 2048)) ansi[0] = 0;
      w = ansi;
      at = w.find("{archive}");
      if (at != std::string::npos) w.replace(at, 9, engine_options.archive_path);
      want.push_back(w);
    }
    EXPECT_EQ(error_lines, want);
    std::map<std::string, std::string> tree;
    std::filesystem::path out = dir.native_path("out");
    for (auto& entry : std::filesystem::recursive_directory_iterator(out)) {
      if (!entry.is_regular_file()) continue;
      std::string name = std::filesystem::relative(entry.path(), out).generic_u8string();
      tree[c.fold ? lower(name) : name] = read_all(entry.path());
    }
    EXPECT_EQ(tree, c.tree);
    std::vector<std::string> beside;
    for (auto& entry : std::filesystem::directory_iterator(dir.native_path("")))
      if (entry.path().filename() != "arc.zip" && entry.path().filename() != "out")
        beside.push_back(entry.path().filename().generic_u8string());
    EXPECT_TRUE(beside.empty());
  }
  frontend = Frontend();
}
