// One-character case mapping of OEM text, through the ANSI code page as the system does it.
#pragma once

#include <stdint.h>

uint8_t oem_toupper(uint8_t ch);
// 'i' always gives 'I', whatever the locale (a Turkish locale would give the dotted capital);
// the drive-letter test relies on it.
uint8_t oem_toupper_fixed_i(uint8_t ch);
