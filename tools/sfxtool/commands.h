// The commands of sfxtool; each takes the arguments after its name and returns the exit code.
#pragma once

int extract_command(int argc, char** argv);  // x
int test_command(int argc, char** argv);     // t
int list_command(int argc, char** argv);     // l
int script_command(int argc, char** argv);   // script
int build_command(int argc, char** argv);    // build
int lang_template_command(int argc, char** argv);  // lang-template
int lang_insert_command(int argc, char** argv);    // lang-insert

// The usage text on standard error; returns the exit code of a usage error (1).
int usage();
