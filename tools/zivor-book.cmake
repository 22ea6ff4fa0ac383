# zivor-book: the tool that makes, edits, lists and checks opening-book files.
add_executable(zivor-book ${CMAKE_CURRENT_LIST_DIR}/BookTool.cpp)
target_link_libraries(zivor-book PRIVATE zivor_core)
