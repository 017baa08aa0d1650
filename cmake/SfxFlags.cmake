# Compiler settings for our own code. Third-party code (GoogleTest) gets none of these.

add_library(sfx_flags INTERFACE)
target_compile_options(sfx_flags INTERFACE
  -Wall -Wextra -Werror -Wno-unused-parameter
  $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti -fno-threadsafe-statics -fcheck-new>)
target_include_directories(sfx_flags INTERFACE ${PROJECT_SOURCE_DIR}/src)

if(SFX_FLAVOR STREQUAL "win32")
  # The module: size-optimised, no unwind tables, sections that the linker can drop one by one.
  target_compile_options(sfx_flags INTERFACE
    -Os -fno-asynchronous-unwind-tables -fno-unwind-tables -ffunction-sections
    -fno-stack-protector -fno-ident -march=i686 -mtune=generic)
  target_compile_definitions(sfx_flags INTERFACE SFX_WIN32=1 WIN32_LEAN_AND_MEAN=1 _WIN32_WINNT=0x0601 WINVER=0x0601)
elseif(SFX_FLAVOR STREQUAL "asan")
  target_compile_options(sfx_flags INTERFACE -O1 -g -fsanitize=address,undefined -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
  target_link_options(sfx_flags INTERFACE -fsanitize=address,undefined)
  target_compile_definitions(sfx_flags INTERFACE SFX_HOST=1)
elseif(SFX_FLAVOR STREQUAL "fuzz")
  target_compile_options(sfx_flags INTERFACE -O1 -g -fsanitize=fuzzer-no-link,address,undefined
    -fno-sanitize-recover=all -fno-omit-frame-pointer
    -fsanitize-coverage-ignorelist=${PROJECT_SOURCE_DIR}/fuzz/coverage-ignore.txt)
  target_link_options(sfx_flags INTERFACE -fsanitize=address,undefined)
  target_compile_definitions(sfx_flags INTERFACE SFX_HOST=1 SFX_FUZZ=1)
else()
  target_compile_options(sfx_flags INTERFACE -O2 -g)
  target_compile_definitions(sfx_flags INTERFACE SFX_HOST=1)
endif()
