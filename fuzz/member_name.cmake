sfx_add_fuzz_target(member_name SOURCES ${CMAKE_CURRENT_LIST_DIR}/member_name_fuzz.cpp LIBS sfx_core)
