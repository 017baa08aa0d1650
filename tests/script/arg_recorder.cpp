// The program that the Setup and Presetup tests start.
#include "arg_recorder.h"

int main() { record_and_exit(); }
