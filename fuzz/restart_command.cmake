sfx_add_fuzz_target(restart_command SOURCES ${CMAKE_CURRENT_LIST_DIR}/restart_command_fuzz.cpp LIBS sfx_core)
