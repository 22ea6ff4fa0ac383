# zivor-book: the tool that makes, edits, lists and checks opening-book files.
add_executable(zivor-book ${CMAKE_CURRENT_LIST_DIR}/BookTool.cpp)
target_link_libraries(zivor-book PRIVATE zivor_core)

# The tool's own test runs the built tool; the test programs are defined after this file is
# read, so the path is handed over once the whole project has been read.
function(zivor_book_hand_path_to_test)
    if(TARGET BookToolTest)
        target_compile_definitions(BookToolTest PRIVATE
            ZIVOR_BOOK_TOOL_PATH="$<TARGET_FILE:zivor-book>")
        add_dependencies(BookToolTest zivor-book)
    endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL zivor_book_hand_path_to_test)
