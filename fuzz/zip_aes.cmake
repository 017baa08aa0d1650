sfx_add_fuzz_target(zip_aes SOURCES ${CMAKE_CURRENT_LIST_DIR}/zip_aes_fuzz.cpp LIBS sfx_core)
