sfx_add_fuzz_target(pe_image SOURCES ${CMAKE_CURRENT_LIST_DIR}/pe_image_fuzz.cpp LIBS sfx_core)
