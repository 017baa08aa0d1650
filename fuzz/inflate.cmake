find_package(ZLIB REQUIRED)
sfx_add_fuzz_target(inflate SOURCES ${CMAKE_CURRENT_LIST_DIR}/inflate_fuzz.cpp LIBS sfx_core ZLIB::ZLIB)
