// The parameter string of the elevated second instance: -el -s2 "-d<folder>" "-p<password>"
// "-sp<parameters>", in the syntax the switch parser reads (app/switches.h).
//
// Each value sits inside one quoted part, where the parser reads "" as a literal quote, so every
// double quote of a value is doubled. Spaces, tabs and backslashes need nothing: the parser knows
// no escape character, so a trailing backslash stays a backslash. Parsing the string therefore
// gives back every value unchanged, as long as each token stays below the parser's 1,023
// characters: a token that reaches the cut leaves its closing quote to the next token, which then
// swallows the following switch.
#pragma once

#include <stdint.h>

enum : uint32_t {
  // The longest values that survive the parser's token limit behind their switch letters.
  RestartFolderLimit = 1020,    // "-d" + value: 1,022 characters
  RestartParamsLimit = 1019,    // "-sp" + value: 1,022 characters
  RestartPasswordLimit = 127,   // the password field's own limit
  // "-el -s2" and the three quoted switches at their limits with every value character a doubled
  // quote take 4,356 bytes with the terminator.
  RestartParametersSize = 4608,
};

// Writes the parameter string into `out` (RestartParametersSize bytes). False, with `out` empty,
// when a value is longer than its limit: a cut folder would send the second instance elsewhere.
bool build_restart_parameters(const char* folder, const char* password, const char* setup_params, char* out);
