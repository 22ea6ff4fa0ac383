# The web board under slow clients, an endless body, compressed bodies and many ranges: answer
# times and the server's memory. The bodies are compressed with zlib and brotli, which the HTTP
# library's package brings along.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZIVOR_BOMB_CODINGS REQUIRED IMPORTED_TARGET zlib libbrotlienc)
add_executable(zivor-board-bench ${CMAKE_CURRENT_LIST_DIR}/BoardLoad.cpp)
target_compile_definitions(zivor-board-bench PRIVATE
                           ZIVOR_BOARD_PATH="$<TARGET_FILE:zivor-board>")
target_include_directories(zivor-board-bench PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(zivor-board-bench PRIVATE Threads::Threads PkgConfig::ZIVOR_BOMB_CODINGS)
add_dependencies(zivor-board-bench zivor-board)
add_test(NAME zivor-board-bench-help COMMAND zivor-board-bench --help)
set_tests_properties(zivor-board-bench-help PROPERTIES PASS_REGULAR_EXPRESSION
                     "^Usage: zivor-board-bench ")
