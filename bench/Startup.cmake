# Whole-run timing of the engine on an empty board.
add_executable(zivor-startup-bench ${CMAKE_CURRENT_LIST_DIR}/StartupTimer.cpp)
target_compile_definitions(zivor-startup-bench PRIVATE ZIVOR_ENGINE_PATH="$<TARGET_FILE:zivor>")
target_include_directories(zivor-startup-bench PRIVATE ${CMAKE_SOURCE_DIR})
add_dependencies(zivor-startup-bench zivor)
