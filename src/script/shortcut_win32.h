// The Shortcut command.
#pragma once

// Makes the shortcut that one Shortcut command's six fields describe (script/shortcut_plan.h),
// creating missing sub-folders, and tells the shell that the folder changed. Nothing is reported.
void make_shortcut(const char* const* fields);
