# The deterministic whole-engine bench over positions from real games.
add_executable(zivor-bench ${CMAKE_CURRENT_LIST_DIR}/Signature.cpp)
target_link_libraries(zivor-bench PRIVATE zivor_core)
target_compile_definitions(zivor-bench PRIVATE
                           ZIVOR_BENCH_POSITIONS="${CMAKE_CURRENT_LIST_DIR}/positions.txt")
