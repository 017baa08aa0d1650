sfx_add_fuzz_target(catalog SOURCES ${CMAKE_CURRENT_LIST_DIR}/catalog_fuzz.cpp LIBS sfx_core)
