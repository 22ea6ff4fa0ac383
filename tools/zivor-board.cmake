# zivor-board: the web board. The page under board-page/ is compiled into the program; the
# rest forms a library that the tests start in-process.
find_package(PkgConfig REQUIRED)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
find_package(nlohmann_json 3 REQUIRED)
find_package(Threads REQUIRED)

set(ZIVOR_BOARD_PAGE_FILES ${CMAKE_CURRENT_LIST_DIR}/board-page/index.html
    ${CMAKE_CURRENT_LIST_DIR}/board-page/board.css ${CMAKE_CURRENT_LIST_DIR}/board-page/board.js)
list(JOIN ZIVOR_BOARD_PAGE_FILES "|" ZIVOR_BOARD_PAGE_ARG)
add_custom_command(
    OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/BoardPageFiles.cpp
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/BoardPageFiles.cpp
            "-DFILES=${ZIVOR_BOARD_PAGE_ARG}" -P ${CMAKE_CURRENT_LIST_DIR}/board-page/Embed.cmake
    DEPENDS ${ZIVOR_BOARD_PAGE_FILES} ${CMAKE_CURRENT_LIST_DIR}/board-page/Embed.cmake
    COMMENT "Embedding the board's page" VERBATIM)

add_library(zivor_board STATIC
    ${CMAKE_CURRENT_LIST_DIR}/BoardEngine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BoardPsq.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BoardGame.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BoardStore.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BoardWorkers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BoardServer.cpp
    ${CMAKE_CURRENT_BINARY_DIR}/BoardPageFiles.cpp)
target_include_directories(zivor_board PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(zivor_board PUBLIC zivor_manager PkgConfig::HTTPLIB
                      nlohmann_json::nlohmann_json Threads::Threads)

add_executable(zivor-board ${CMAKE_CURRENT_LIST_DIR}/BoardMain.cpp)
target_link_libraries(zivor-board PRIVATE zivor_board)
add_dependencies(zivor-board zivor)
