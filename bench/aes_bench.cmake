# aes_bench: decryption of AES members (tables and AES-NI) against our Deflate decoder on the same
# members (host flavour only).
if(SFX_FLAVOR STREQUAL "host")
  find_package(ZLIB REQUIRED)
  add_executable(aes_bench ${CMAKE_CURRENT_LIST_DIR}/aes_bench.cpp)
  target_link_libraries(aes_bench PRIVATE sfx_core ZLIB::ZLIB)
  set_target_properties(aes_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
