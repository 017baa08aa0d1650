// sfxtool: makes installers from a folder or an archive and the module, and runs the module's
// extraction engine on the command line: for build machines and CI, for scripts, for unpacking an
// installer on another system and for black-box checks of the engine.
//
//   sfxtool build -o SETUP.EXE [--script FILE] [--lang FILE] [--module FILE] [--level N] [--strict]
//                 (FOLDER | ARCHIVE.zip)
//   sfxtool x ARCHIVE [DEST] [-pPASSWORD] [-y | -n]
//   sfxtool t ARCHIVE [-pPASSWORD]
//   sfxtool l ARCHIVE
//   sfxtool script ARCHIVE
//   sfxtool lang-template MODULE
//   sfxtool lang-insert MODULE BLOCK -o OUT
#include <stdio.h>
#include <string.h>

#include "commands.h"
#include "platform/dbcs.h"

int usage() {
  fprintf(stderr,
          "usage: sfxtool build -o SETUP.EXE [--script FILE] [--lang FILE] [--module FILE] [--level 0-9] [--strict]\n"
          "                     (FOLDER | ARCHIVE.zip)\n"
          "       sfxtool x ARCHIVE [DEST] [-pPASSWORD] [-y | -n]\n"
          "       sfxtool t ARCHIVE [-pPASSWORD]\n"
          "       sfxtool l ARCHIVE\n"
          "       sfxtool script ARCHIVE\n"
          "       sfxtool lang-template MODULE\n"
          "       sfxtool lang-insert MODULE BLOCK -o OUT\n");
  return 1;
}

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  dbcs_table_fill();
  const char* command = argv[1];
  if (strcmp(command, "x") == 0) return extract_command(argc - 2, argv + 2);
  if (strcmp(command, "t") == 0) return test_command(argc - 2, argv + 2);
  if (strcmp(command, "l") == 0) return list_command(argc - 2, argv + 2);
  if (strcmp(command, "script") == 0) return script_command(argc - 2, argv + 2);
  if (strcmp(command, "build") == 0) return build_command(argc - 2, argv + 2);
  if (strcmp(command, "lang-template") == 0) return lang_template_command(argc - 2, argv + 2);
  if (strcmp(command, "lang-insert") == 0) return lang_insert_command(argc - 2, argv + 2);
  return usage();
}
