# Whole runs of the engine at several time budgets, to show it holds its time.
add_executable(zivor-budget-bench ${CMAKE_CURRENT_LIST_DIR}/BudgetTimer.cpp)
target_compile_definitions(zivor-budget-bench PRIVATE ZIVOR_ENGINE_PATH="$<TARGET_FILE:zivor>"
                           ZIVOR_BENCH_POSITIONS="${CMAKE_CURRENT_LIST_DIR}/positions.txt")
target_include_directories(zivor-budget-bench PRIVATE ${CMAKE_SOURCE_DIR})
add_dependencies(zivor-budget-bench zivor)
