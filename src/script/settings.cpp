/*
 * Holds the single settings record and frees its heap texts.
 */
#include "script/settings.h"

#include "platform/mem.h"

SfxSettings sfx_settings;

void reset_sfx_settings() {
  mem_free(sfx_settings.script_text);
  mem_free(sfx_settings.text_html);
  mem_free(sfx_settings.license_text);
  // Comes after the frees, because it wipes the pointers they need.
  mem_set(&sfx_settings, 0, sizeof sfx_settings);
}

void release_text_html() {
  mem_free(sfx_settings.text_html);
  sfx_settings.text_html = nullptr;
  sfx_settings.text_html_length = 0;
  sfx_settings.text_html_capacity = 0;
}
