sfx_add_fuzz_target(html SOURCES ${CMAKE_CURRENT_LIST_DIR}/html_fuzz.cpp LIBS sfx_core)
