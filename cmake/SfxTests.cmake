# sfx_add_unit_test(<name> SOURCES ... [LIBS ...] [HOST_ONLY] [WIN32_ONLY])
#
# Builds tests/<area> GoogleTest programs in every flavour that runs them and registers them with CTest
# from the host tree, so one CTest run executes:
#   host.<name>   the native program
#   asan.<name>   the same program built with ASan and UBSan   (sibling build folder asan/)
#   wine.<name>   the same program cross-built for Windows, run under Wine (sibling build folder win32/)
# Each flavour builds only its own program; the host flavour knows where the others land.

set(SFX_TEST_DATA_DIR ${PROJECT_SOURCE_DIR}/tests/data)

function(sfx_add_unit_test name)
  cmake_parse_arguments(T "HOST_ONLY;WIN32_ONLY" "" "SOURCES;LIBS" ${ARGN})
  set(exe test_${name})
  set(build_here TRUE)
  if(T_HOST_ONLY AND SFX_FLAVOR STREQUAL "win32")
    set(build_here FALSE)
  endif()
  if(T_WIN32_ONLY AND NOT SFX_FLAVOR STREQUAL "win32")
    set(build_here FALSE)
  endif()
  if(build_here)
    add_executable(${exe} ${T_SOURCES})
    target_link_libraries(${exe} PRIVATE ${T_LIBS} sfx_test_main)
    target_compile_definitions(${exe} PRIVATE SFX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  endif()
  if(SFX_FLAVOR STREQUAL "host")
    if(NOT T_WIN32_ONLY)
      add_test(NAME host.${name} COMMAND ${exe})
      if(SFX_SUPERBUILD)
        add_test(NAME asan.${name} COMMAND ${SFX_BUILD_ROOT}/asan/tests/${exe})
      endif()
    endif()
    if(SFX_SUPERBUILD AND NOT T_HOST_ONLY)
      add_test(NAME wine.${name} COMMAND ${PROJECT_SOURCE_DIR}/tools/wine-run.sh
               ${SFX_BUILD_ROOT}/win32/tests/${exe}.exe)
      set_tests_properties(wine.${name} PROPERTIES TIMEOUT 600)
    endif()
  elseif(SFX_FLAVOR STREQUAL "win32" AND build_here)
    # A win32 tree configured on its own runs its programs through the emulator.
    add_test(NAME wine.${name} COMMAND ${exe})
  elseif(SFX_FLAVOR STREQUAL "asan" AND build_here)
    add_test(NAME asan.${name} COMMAND ${exe})
  endif()
endfunction()


# sfx_add_fuzz_target(<name> SOURCES ... [LIBS ...])
#
# <SOURCES> define LLVMFuzzerTestOneInput. Built as:
#   fuzz flavour:      fuzz/fuzz_<name>, a libFuzzer program
#   host/asan flavour: fuzz/replay_<name>, the same entry under a plain driver that runs every file of
#                      fuzz/corpus/<name> once (host.replay.<name>, asan.replay.<name>)
# and the host tree registers fuzz.<name>: a short libFuzzer run (SFX_FUZZ_SECONDS) over a scratch
# copy of the corpus; a crash, leak, timeout or sanitizer report fails it.
set(SFX_FUZZ_SECONDS 60 CACHE STRING "seconds each fuzz target runs in the test suite")

function(sfx_add_fuzz_target name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  set(corpus ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
  if(SFX_FLAVOR STREQUAL "fuzz")
    add_executable(fuzz_${name} ${F_SOURCES})
    target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS})
    target_include_directories(fuzz_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  elseif(SFX_FLAVOR STREQUAL "host" OR SFX_FLAVOR STREQUAL "asan")
    add_executable(replay_${name} ${F_SOURCES} ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
    target_link_libraries(replay_${name} PRIVATE ${F_LIBS})
    target_include_directories(replay_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    set_target_properties(replay_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    if(SFX_FLAVOR STREQUAL "host")
      add_test(NAME host.replay.${name} COMMAND replay_${name} ${corpus})
      if(SFX_SUPERBUILD)
        add_test(NAME asan.replay.${name} COMMAND ${SFX_BUILD_ROOT}/asan/fuzz/replay_${name} ${corpus})
        add_test(NAME fuzz.${name} COMMAND ${PROJECT_SOURCE_DIR}/tools/fuzz-run.sh
                 ${SFX_BUILD_ROOT}/fuzz/fuzz/fuzz_${name} ${corpus} ${SFX_BUILD_ROOT}/fuzz/work/${name}
                 ${SFX_FUZZ_SECONDS})
        math(EXPR limit "${SFX_FUZZ_SECONDS} * 3 + 120")
        set_tests_properties(fuzz.${name} PROPERTIES TIMEOUT ${limit})
      endif()
    else()
      add_test(NAME asan.replay.${name} COMMAND replay_${name} ${corpus})
    endif()
  endif()
endfunction()


# sfx_add_e2e_test(<name> SCRIPT <file.py> [ARGS ...])
#
# A Python script over tests/e2e/sfx_e2e.py that builds installers and drives Windows programs under
# Wine: registered as wine.e2e.<name> from the host tree of a superbuild (or from a win32 tree
# configured alone). The script gets the win32 build folder (sfx.exe, windriver.exe, tests/*.exe) and
# a work folder of its own under it, where its installers and screenshots stay after the run. The
# scripts share one desktop, so they never run at the same time as each other.
function(sfx_add_e2e_test name)
  cmake_parse_arguments(E "" "SCRIPT" "ARGS" ${ARGN})
  find_package(Python3 COMPONENTS Interpreter)
  if(NOT Python3_Interpreter_FOUND)
    return()
  endif()
  if(SFX_FLAVOR STREQUAL "host" AND SFX_SUPERBUILD)
    set(bin ${SFX_BUILD_ROOT}/win32)
  elseif(SFX_FLAVOR STREQUAL "win32")
    set(bin ${CMAKE_BINARY_DIR})
  else()
    return()
  endif()
  add_test(NAME wine.e2e.${name}
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/${E_SCRIPT} --bin ${bin}
                   --work ${bin}/e2e/${name} --source ${PROJECT_SOURCE_DIR} ${E_ARGS})
  # One desktop for all: windows found by caption or program name, the foreground taken for
  # screenshots. The end-to-end scripts take turns; the other tests still run beside them.
  set_tests_properties(wine.e2e.${name} PROPERTIES TIMEOUT 600 RESOURCE_LOCK wine_desktop)
endfunction()
