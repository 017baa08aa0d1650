// The control for the planted libraries: loads each name given on the command line the plain way,
// with the loader's default search and no restriction. 0 when every one was loaded.
#include <windows.h>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  int missing = 0;
  for (int i = 1; i < argc; ++i) missing += LoadLibraryA(argv[i]) ? 0 : 1;
  return missing ? 1 : 0;
}
