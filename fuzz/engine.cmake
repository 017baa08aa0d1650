sfx_add_fuzz_target(engine SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine_fuzz.cpp LIBS sfx_core)
