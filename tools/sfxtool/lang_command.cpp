// sfxtool lang-template MODULE: a complete translation block for the module as built, to hand to a
// translator: every string-table text and every dialog caption and control text with its key and
// the English text as the value, a comment line naming each, and the dialogs' size values and the
// direction value left at their defaults. The translator edits only the quoted texts.
//
// sfxtool lang-insert MODULE BLOCK -o OUT: the module with the block where its loader finds it
// (right after the image, before anything appended), refused when the loader would not find it
// there.
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "commands.h"
#include "console.h"
#include "pe_resources.h"
#include "platform/pe_image.h"
#include "tool_file.h"
#include "translation_block.h"
#include "ui/catalog.h"

namespace {

constexpr uint64_t ModuleLimit = 64u << 20;

// Only these five characters change, so a text with a quote or a line break still fits on one
// quoted line: the text a"b comes out as a\"b. Other bytes pass through as they are.
std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
  return out;
}

// The key is worked out from the kind, the context and the English text. Messages have no context
// (null), while dialog texts pass the dialog's name. The buffer has one byte more than the key
// length for the terminator.
std::string key_of(KeyKind kind, const char* context, const std::string& text) {
  char key[CatalogKeyLength + 1];
  catalog_key(key, kind, context, text.c_str());
  return key;
}

bool read_module(const char* arg, std::vector<uint8_t>* bytes) {
  if (read_whole_file(wide_path(arg), ModuleLimit, bytes)) return true;
  fprintf(stderr, "Cannot open %s\n", arg);
  return false;
}

// Read callback for signed_content_length over a module held in memory; the context is the byte
// vector. A read that would pass the end fails and copies nothing.
bool read_image(void* context, uint64_t offset, uint8_t* buffer, uint32_t count) {
  const std::vector<uint8_t>* bytes = static_cast<const std::vector<uint8_t>*>(context);
  if (offset + count > bytes->size()) return false;
  memcpy(buffer, bytes->data() + offset, count);
  return true;
}

}  // namespace

int lang_template_command(int argc, char** argv) {
  if (argc != 1 || argv[0][0] == '-') return usage();
  std::vector<uint8_t> bytes;
  if (!read_module(argv[0], &bytes)) return 6;
  ModuleTexts texts;
  std::string error;
  if (!read_module_texts(bytes.data(), bytes.size(), &texts, &error)) {
    fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
    return 1;
  }
  // The whole block is collected in memory and written at the end, so a module that cannot be read
  // leaves standard output empty.
  std::string out = "***messages***\n";
  out += "# Translation of the installer's texts. Edit only the quoted texts; keep the keys.\n";
  out += "# \\n is a line break, \\\" a double quote, \\\\ a backslash. Lines starting with # are notes.\n";
  out += "#\n# Direction of every dialog: \"LTR\" left to right, \"RTL\" right to left.\n";
  out += key_of(DialogText, "LTR", "LTR") + "=\"LTR\"\n";
  out += "\n# Messages (string table)\n";
  for (const ModuleString& s : texts.strings) {
    out += "# message " + std::to_string(s.id) + "\n";
    out += key_of(Message, nullptr, s.text) + "=\"" + escaped(s.text) + "\"\n";
  }
  for (const std::string& dialog : texts.dialog_names) {
    out += "\n# Dialog " + dialog + "\n";
    out += "# " + dialog + " size in percent of the original, width*height\n";
    // The empty text stands for the dialog itself here: its key carries the size value, not a
    // translation. Empty captions and control texts are left out by the reader, so no text line
    // repeats this key.
    out += key_of(DialogText, dialog.c_str(), "") + "=\"100*100\"\n";
    std::vector<std::string> listed;  // one line a text: equal texts of a dialog share their key
    for (const DialogTextItem& item : texts.dialogs) {
      if (item.dialog != dialog) continue;
      // An "OK" on two buttons of one dialog would give the same key twice, so only the first is
      // written. The list starts afresh for each dialog, because the dialog's name goes into the
      // key as well.
      if (std::find(listed.begin(), listed.end(), item.text) != listed.end()) continue;
      listed.push_back(item.text);
      if (item.caption)
        out += "# " + dialog + " caption\n";
      else
        out += "# " + dialog + (item.control_id == -1 ? std::string(" text") : " control " + std::to_string(item.control_id)) +
               " (" + item.control_class + ")\n";
      out += key_of(DialogText, dialog.c_str(), item.text) + "=\"" + escaped(item.text) + "\"\n";
    }
  }
  fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

// The checks run from the inputs to the result: read the module, build the block, make sure the
// module is bare and unsigned, then search the joined bytes. The output file is created only after
// all of them pass, so a refusal leaves an existing output untouched.
int lang_insert_command(int argc, char** argv) {
  const char* module = nullptr;
  const char* block_file = nullptr;
  const char* output = nullptr;
  for (int i = 0; i < argc; ++i) {
    // An -o with nothing after it fails this test, falls to the next branch and ends in the usage
    // text.
    if (strcmp(argv[i], "-o") == 0 && i + 1 < argc) {
      output = argv[++i];
    } else if (argv[i][0] == '-') {
      return usage();
    } else if (!module) {
      module = argv[i];
    } else if (!block_file) {
      block_file = argv[i];
    } else {
      return usage();
    }
  }
  if (!module || !block_file || !output) return usage();
  std::vector<uint8_t> bytes;
  if (!read_module(module, &bytes)) return 6;
  std::vector<uint8_t> text;
  if (!read_whole_file(wide_path(block_file), TranslationBlockLimit * 2, &text)) {
    fprintf(stderr, "Cannot open %s\n", block_file);
    return 6;
  }
  std::vector<uint8_t> block;
  std::vector<ScriptIssue> warnings;
  std::string error;
  if (!make_translation_block(std::string(text.begin(), text.end()), &block, &warnings, &error)) {
    fprintf(stderr, "%s: %s\n", block_file, error.c_str());
    return 1;
  }
  // Warnings name the file and line but do not stop the insertion; only a failed conversion does.
  for (const ScriptIssue& w : warnings) fprintf(stderr, "%s:%u: warning: %s\n", block_file, w.line, w.text.c_str());

  uint64_t image_end = pe_image_end(bytes.data(), bytes.size());
  if (image_end == 0) {
    fprintf(stderr, "%s: not a Windows executable\n", module);
    return 1;
  }
  // A length shorter than the file means that a signature is present. This test has to come before
  // the one for appended data: a signature lies after the last section too and would be reported
  // as an archive.
  if (signed_content_length(read_image, &bytes, bytes.size()) != bytes.size()) {
    fprintf(stderr, "%s: the module is signed; insert the block before signing\n", module);
    return 1;
  }
  // In a bare module the last section ends exactly at the end of the file, so the block appended
  // below starts right after the image.
  if (image_end < bytes.size()) {
    fprintf(stderr,
            "%s: data is appended to the module (an archive?); insert the block into the bare module, "
            "or build the installer with sfxtool build --lang\n",
            module);
    return 1;
  }
  std::vector<uint8_t> result(bytes);
  result.insert(result.end(), block.begin(), block.end());
  // The search runs on the finished bytes. With a module of 200,000 bytes the block must be found
  // at offset 200,000: a smaller offset is an earlier block that would win over the new one, and a
  // negative result means none was found.
  int64_t found = find_translation_block(result.data(), result.size());
  if (found != static_cast<int64_t>(bytes.size())) {
    if (found >= 0)
      fprintf(stderr, "%s: the module already holds a translation block at offset %lld; the loader takes that one\n",
              module, static_cast<long long>(found));
    else
      fprintf(stderr, "%s: the module is %zu bytes: the loader looks for a block only in the first 523,264 bytes\n",
              module, bytes.size());
    return 1;
  }
  ToolFile out;
  // The three steps run in order and stop at the first failure. The result of the close counts
  // too, so an error that shows up only then is still reported.
  if (!out.create(wide_path(output)) || !out.write(result.data(), static_cast<uint32_t>(result.size())) || !out.close()) {
    fprintf(stderr, "Cannot create %s\n", output);
    return 1;
  }
  return 0;
}
