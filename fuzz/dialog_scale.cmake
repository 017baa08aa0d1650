sfx_add_fuzz_target(dialog_scale SOURCES ${CMAKE_CURRENT_LIST_DIR}/dialog_scale_fuzz.cpp LIBS sfx_core)
