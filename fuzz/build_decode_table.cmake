sfx_add_fuzz_target(build_decode_table SOURCES ${CMAKE_CURRENT_LIST_DIR}/build_decode_table_fuzz.cpp LIBS sfx_core)
