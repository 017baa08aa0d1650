// sfxtool build -o SETUP.EXE [--script FILE] [--lang FILE] [--module FILE] [--level N] [--strict]
//               (FOLDER | ARCHIVE.zip)
//
// Writes the module, the translation block when one is given (right after the module, where the
// module's loader finds it), and the ZIP archive: compressed from the folder, or the members of
// the archive taken over unchanged, with offsets counted from the installer's first byte and the
// script as the archive comment (without --script an archive keeps its own comment). The script
// is checked first; its warnings become errors with --strict. The installer is written under a
// temporary name beside the output and read back the way the module reads it before it replaces
// an existing file, so a failed build leaves the old one in place.
//
// Exit code 0 when the installer was written, 1 when nothing was written (with the reason).
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "commands.h"
#include "console.h"
#include "folder_walk.h"
#include "platform/pe_image.h"
#include "progress.h"
#include "script/script_text.h"
#include "script/settings.h"
#include "script_check.h"
#include "tool_file.h"
#include "translation_block.h"
#include "zip_directory.h"
#include "zip_writer.h"

namespace {

constexpr uint64_t TextFileLimit = 16u * 1024 * 1024;
constexpr uint64_t ModuleLimit = 256u * 1024 * 1024;
constexpr int DefaultLevel = 9;

struct BuildOptions {
  const char* output;
  const char* script;
  const char* lang;
  const char* module;
  const char* input;
  int level;
  bool strict;
};

int refuse(const char* format, const std::string& detail) {
  progress_end();
  fprintf(stderr, "sfxtool build: ");
  fprintf(stderr, format, detail.c_str());
  fputc('\n', stderr);
  return 1;
}

bool parse_options(int argc, char** argv, BuildOptions* o) {
  *o = BuildOptions();
  o->level = DefaultLevel;
  for (int i = 0; i < argc; ++i) {
    const char* a = argv[i];
    const char** value = nullptr;
    if (strcmp(a, "-o") == 0 || strcmp(a, "--output") == 0) value = &o->output;
    else if (strcmp(a, "--script") == 0) value = &o->script;
    else if (strcmp(a, "--lang") == 0) value = &o->lang;
    else if (strcmp(a, "--module") == 0) value = &o->module;
    if (value) {
      if (i + 1 >= argc || *value) return false;
      *value = argv[++i];
      continue;
    }
    if (strcmp(a, "--level") == 0) {
      if (i + 1 >= argc) return false;
      const char* n = argv[++i];
      if (n[0] < '0' || n[0] > '9' || n[1]) return false;
      o->level = n[0] - '0';
    } else if (strcmp(a, "--strict") == 0) {
      o->strict = true;
    } else if (a[0] == '-' && a[1]) {
      return false;
    } else if (!o->input) {
      o->input = a;
    } else {
      return false;
    }
  }
  return o->output && o->input;
}

bool print_issues(const char* file, const std::vector<ScriptIssue>& issues, bool as_errors) {
  progress_clear();
  for (const ScriptIssue& issue : issues)
    fprintf(stderr, "%s:%u: %s: %s\n", file, issue.line, as_errors ? "error" : "warning", issue.text.c_str());
  return issues.empty();
}

// The module named by --module, else sfx.exe beside the tool, else the one of a build tree
// (win32/sfx.exe beside the host tool's folder).
std::u16string module_path(const char* given) {
  if (given) return wide_path(given);
  std::u16string folder = tool_folder();
  if (folder.empty()) return std::u16string();
  std::u16string beside = folder + u"sfx.exe";
  if (attributes_of(beside) != 0xFFFFFFFFu) return beside;
  std::u16string tree = folder + u"../win32/sfx.exe";
  if (attributes_of(tree) != 0xFFFFFFFFu) return tree;
  return beside;
}

bool module_read(void* context, uint64_t offset, uint8_t* buffer, uint32_t count) {
  const std::vector<uint8_t>* bytes = static_cast<const std::vector<uint8_t>*>(context);
  if (offset > bytes->size() || count > bytes->size() - offset) return false;
  memcpy(buffer, bytes->data() + offset, count);
  return true;
}

bool file_read_at(void* context, uint64_t position, void* buffer, uint32_t count) {
  return static_cast<ToolFile*>(context)->read_at(position, buffer, count);
}

struct BuildProgress {
  uint32_t members_done;
  uint64_t bytes_before;  // of the members finished
};
BuildProgress build_progress;

void on_bytes(uint64_t file_bytes) {
  progress_update(build_progress.members_done, build_progress.bytes_before + file_bytes);
}

// Adds the folder's files and folders; false with the writer's error set.
bool add_folder(ZipWriter* w, const std::vector<FolderItem>& items) {
  for (const FolderItem& item : items) {
    uint32_t time = dos_time_of(item.mtime);
    // Read-only, hidden, system and archive go into the member; the folder bit comes with its kind.
    uint32_t attributes = item.attributes & 0x27;
    if (item.is_folder) {
      if (!zip_add_folder(w, item.member_name, time, attributes)) return false;
    } else {
      ToolFile input;
      if (!input.open_read(item.path)) {
        w->error = "cannot open " + display_of(item.path);
        return false;
      }
      if (!zip_add_file(w, item.member_name, time, attributes, &input)) return false;
    }
    ++build_progress.members_done;
    build_progress.bytes_before += item.size;
    progress_update(build_progress.members_done, build_progress.bytes_before);
  }
  return true;
}

// What the module and the engine will see of the written installer: the script read back by
// the module's own reader, the translation block at its place, the archive's member count.
bool verify(const std::u16string& path, const std::string& script, int64_t block_at, size_t members,
            std::string* error) {
  std::string tail;
  if (!read_file_tail(path, ScriptTailSize, &tail)) {
    *error = "the installer cannot be read back";
    return false;
  }
  take_script_comment(reinterpret_cast<const uint8_t*>(tail.data()), static_cast<uint32_t>(tail.size()));
  std::string read_back = sfx_settings.script_text ? std::string(sfx_settings.script_text, sfx_settings.script_length)
                                                   : std::string();
  reset_sfx_settings();
  if (read_back != script) {
    *error = "the module would not read the script back as written";
    return false;
  }
  ToolFile file;
  uint64_t size;
  if (!file.open_read(path) || !file.size(&size)) {
    *error = "the installer cannot be read back";
    return false;
  }
  if (block_at >= 0) {
    uint64_t head_size = size < TranslationMarkerLimit + 8192 ? size : TranslationMarkerLimit + 8192;
    std::vector<uint8_t> head(static_cast<size_t>(head_size));
    if (!file.read_at(0, head.data(), static_cast<uint32_t>(head_size)) ||
        find_translation_block(head.data(), head.size()) != block_at) {
      *error = "the module would not find the translation block";
      return false;
    }
  }
  ByteSource source = {&file, content_length(&file, size), file_read_at};
  ZipDirectory directory;
  if (!read_zip_directory(source, &directory, error)) return false;
  if (directory.prefix != 0 || directory.members.size() != members) {
    *error = "the archive's directory does not read back as written";
    return false;
  }
  return true;
}

}  // namespace

int build_command(int argc, char** argv) {
  BuildOptions o;
  if (!parse_options(argc, argv, &o)) return usage();

  std::string script;
  bool have_script = false;
  if (o.script) {
    std::vector<uint8_t> bytes;
    if (!read_whole_file(wide_path(o.script), TextFileLimit, &bytes)) return refuse("cannot read the script %s", o.script);
    script.assign(bytes.begin(), bytes.end());
    have_script = true;
  }

  std::vector<uint8_t> block;
  if (o.lang) {
    std::vector<uint8_t> bytes;
    if (!read_whole_file(wide_path(o.lang), TextFileLimit, &bytes))
      return refuse("cannot read the translation %s", o.lang);
    std::vector<ScriptIssue> warnings;
    std::string error;
    if (!make_translation_block(std::string(bytes.begin(), bytes.end()), &block, &warnings, &error))
      return refuse("%s", std::string(o.lang) + ": " + error);
    if (!print_issues(o.lang, warnings, o.strict) && o.strict) return 1;
  }

  std::u16string module = module_path(o.module);
  std::vector<uint8_t> module_bytes;
  if (module.empty() || !read_whole_file(module, ModuleLimit, &module_bytes))
    return refuse("cannot read the module %s (give one with --module)", display_of(module));
  // The module reads its archive only from the bytes before a certificate table: what is appended
  // to a signed module would never be found.
  if (signed_content_length(module_read, &module_bytes, module_bytes.size()) != module_bytes.size())
    return refuse("the module %s is signed: build with an unsigned module and sign the installer afterwards",
                  display_of(module));
  if (!block.empty() && module_bytes.size() > TranslationMarkerLimit)
    return refuse("%s", "the module is " + std::to_string(module_bytes.size()) +
                            " bytes: a translation block must start within the first 523,264 bytes of the installer");

  std::u16string output = wide_path(o.output);
  std::u16string partial = output + u".partial";
  std::u16string input = wide_path(o.input);
  uint32_t input_attributes = attributes_of(input);
  if (input_attributes == 0xFFFFFFFFu) return refuse("cannot find %s", o.input);
  bool from_folder = (input_attributes & 0x10) != 0;

  std::vector<FolderItem> items;
  ZipDirectory source;
  ToolFile source_file;
  uint64_t total_bytes = 0;
  if (from_folder) {
    std::string error;
    if (!walk_folder(input, {output, partial}, &items, &error)) return refuse("%s", error);
    for (const FolderItem& item : items) total_bytes += item.size;
  } else {
    uint64_t size;
    if (!source_file.open_read(input) || !source_file.size(&size)) return refuse("cannot open %s", o.input);
    ByteSource bytes = {&source_file, content_length(&source_file, size), file_read_at};
    std::string error;
    if (!read_zip_directory(bytes, &source, &error)) return refuse("%s", std::string(o.input) + ": " + error);
    if (!have_script) script = source.comment;
    total_bytes = source.directory_position;
  }

  std::string fit_error;
  const char* script_name = o.script ? o.script : "archive comment";
  if (!script_fits(script, &fit_error)) return refuse("%s", std::string(script_name) + ": " + fit_error);
  if (!print_issues(script_name, check_script(script), o.strict) && o.strict) return 1;

  ToolFile out;
  if (!out.create(partial)) return refuse("cannot create %s", display_of(partial));
  ZipWriter writer;
  zip_writer_init(&writer, &out, o.level);
  writer.on_bytes = on_bytes;
  build_progress = BuildProgress();
  progress_start("Building", static_cast<uint32_t>(from_folder ? items.size() : source.members.size()), total_bytes);
  bool ok = out.write(module_bytes.data(), static_cast<uint32_t>(module_bytes.size())) &&
            (block.empty() || out.write(block.data(), static_cast<uint32_t>(block.size())));
  if (!ok) writer.error = "the output cannot be written";
  if (ok) ok = from_folder ? add_folder(&writer, items) : zip_add_archive(&writer, &source_file, source);
  if (ok) ok = zip_finish(&writer, script);
  uint64_t size = 0;
  if (ok && !out.size(&size)) writer.error = "the output cannot be written", ok = false;
  if (!out.close() && ok) writer.error = "the output cannot be written", ok = false;
  source_file.close();
  progress_end();
  std::string error = writer.error;
  size_t members = from_folder ? items.size() : source.members.size();
  if (ok && !verify(partial, script, block.empty() ? -1 : static_cast<int64_t>(module_bytes.size()), members, &error))
    ok = false;
  if (ok && !replace_file(partial, output)) error = "cannot replace " + display_of(output), ok = false;
  if (!ok) {
    remove_file(partial);
    return refuse("%s", error + "; nothing was written");
  }
  printf("%s: %llu bytes, %u members (module %u bytes%s, script %u bytes)\n", o.output,
         static_cast<unsigned long long>(size), static_cast<unsigned>(members), static_cast<unsigned>(module_bytes.size()),
         block.empty() ? "" : (", translation " + std::to_string(block.size()) + " bytes").c_str(),
         static_cast<unsigned>(script.size()));
  return 0;
}
