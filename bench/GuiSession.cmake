# An analysis GUI's scripted session against a brain (by default the one built here; the Wine
# checks give the Windows engine under Wine), and the stop latency of a brain over pipes.
foreach(Program zivor-gui-session zivor-stop-bench)
    if(Program STREQUAL zivor-gui-session)
        add_executable(${Program} ${CMAKE_CURRENT_LIST_DIR}/GuiSession.cpp)
    else()
        add_executable(${Program} ${CMAKE_CURRENT_LIST_DIR}/StopTimer.cpp)
    endif()
    target_compile_definitions(${Program} PRIVATE ZIVOR_BRAIN_PATH="$<TARGET_FILE:pbrain-zivor>"
                               ZIVOR_BENCH_POSITIONS="${CMAKE_CURRENT_LIST_DIR}/positions.txt")
    target_include_directories(${Program} PRIVATE ${CMAKE_SOURCE_DIR})
    add_dependencies(${Program} pbrain-zivor)
endforeach()
