sfx_add_fuzz_target(inflate64 SOURCES ${CMAKE_CURRENT_LIST_DIR}/inflate64_fuzz.cpp LIBS sfx_core)
