# The host tree drives the other flavours into sibling folders of the build root, so that
# `cmake --build build/host` builds everything and `ctest --test-dir build/host` runs everything.
include(ExternalProject)

set(_sfx_common_args -DSFX_SUPERBUILD=OFF -DSFX_BUILD_ROOT=${SFX_BUILD_ROOT}
    -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE} -DSFX_FUZZ_SECONDS=${SFX_FUZZ_SECONDS})

function(_sfx_flavour name)
  ExternalProject_Add(sfx_${name}
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${SFX_BUILD_ROOT}/${name}
    CMAKE_ARGS ${_sfx_common_args} ${ARGN}
    INSTALL_COMMAND ""
    BUILD_ALWAYS TRUE)
endfunction()

_sfx_flavour(win32 -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-i686.cmake)
_sfx_flavour(asan -DSFX_FLAVOR=asan -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER} -DCMAKE_C_COMPILER=${CMAKE_C_COMPILER})
_sfx_flavour(fuzz -DSFX_FLAVOR=fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang)
