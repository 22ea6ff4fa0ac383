# The web board under slow clients and an endless body: answer times and the server's memory.
add_executable(zivor-board-bench ${CMAKE_CURRENT_LIST_DIR}/BoardLoad.cpp)
target_compile_definitions(zivor-board-bench PRIVATE
                           ZIVOR_BOARD_PATH="$<TARGET_FILE:zivor-board>")
target_include_directories(zivor-board-bench PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(zivor-board-bench PRIVATE Threads::Threads)
add_dependencies(zivor-board-bench zivor-board)
add_test(NAME zivor-board-bench-help COMMAND zivor-board-bench --help)
set_tests_properties(zivor-board-bench-help PROPERTIES PASS_REGULAR_EXPRESSION
                     "^Usage: zivor-board-bench ")
