# build_deflate_bench: zlib (sfxtool build's compressor) against libdeflate on the members of a folder
# (host flavour only).
if(SFX_FLAVOR STREQUAL "host")
  find_package(ZLIB REQUIRED)
  find_path(LIBDEFLATE_INCLUDE_DIR libdeflate.h)
  find_library(LIBDEFLATE_LIBRARY deflate)
  if(NOT LIBDEFLATE_INCLUDE_DIR OR NOT LIBDEFLATE_LIBRARY)
    message(FATAL_ERROR "build_deflate_bench needs libdeflate (Debian libdeflate-dev)")
  endif()
  add_executable(build_deflate_bench ${CMAKE_CURRENT_LIST_DIR}/build_deflate_bench.cpp)
  target_include_directories(build_deflate_bench PRIVATE ${LIBDEFLATE_INCLUDE_DIR})
  target_link_libraries(build_deflate_bench PRIVATE sfx_flags ZLIB::ZLIB ${LIBDEFLATE_LIBRARY})
  set_target_properties(build_deflate_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
