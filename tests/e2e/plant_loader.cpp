// The control for the planted libraries: loads the name given in argv[1] the plain way, with the
// loader's default search and no restriction. 0 when something was loaded.
#include <windows.h>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  return LoadLibraryA(argv[1]) ? 0 : 1;
}
