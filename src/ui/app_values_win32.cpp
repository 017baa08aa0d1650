/*
 * Defines the shared globals, zero or null until other code sets them.
 */
#include "ui/app_values_win32.h"

char module_path[PathCapacity];
wchar16 module_path_wide[PathCapacity];
HINSTANCE app_instance;
HICON app_icon;
HBITMAP app_bitmap;
IMalloc* shell_allocator;
HtmlView* start_view;
HtmlView* license_view;
