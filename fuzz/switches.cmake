sfx_add_fuzz_target(switches SOURCES ${CMAKE_CURRENT_LIST_DIR}/switches_fuzz.cpp LIBS sfx_core)
