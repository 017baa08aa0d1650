sfx_add_fuzz_target(sfxtool_inputs SOURCES ${CMAKE_CURRENT_LIST_DIR}/sfxtool_inputs_fuzz.cpp LIBS sfxtool_parts)
