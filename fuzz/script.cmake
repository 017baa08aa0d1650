sfx_add_fuzz_target(script SOURCES ${CMAKE_CURRENT_LIST_DIR}/script_fuzz.cpp LIBS sfx_core)
