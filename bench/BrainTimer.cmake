# Move times of pbrain-zivor over pipes at several values of INFO timeout_turn.
add_executable(zivor-brain-bench ${CMAKE_CURRENT_LIST_DIR}/BrainTimer.cpp)
target_compile_definitions(zivor-brain-bench PRIVATE
                           ZIVOR_BRAIN_PATH="$<TARGET_FILE:pbrain-zivor>"
                           ZIVOR_BENCH_POSITIONS="${CMAKE_CURRENT_LIST_DIR}/positions.txt")
target_include_directories(zivor-brain-bench PRIVATE ${CMAKE_SOURCE_DIR})
add_dependencies(zivor-brain-bench pbrain-zivor)
