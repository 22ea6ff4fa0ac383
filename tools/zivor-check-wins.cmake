# zivor-check-wins: runs the engine over generated positions and checks every win it claims
# with the independent checker of the tests folder.
add_executable(zivor-check-wins ${CMAKE_CURRENT_LIST_DIR}/CheckWins.cpp)
target_link_libraries(zivor-check-wins PRIVATE zivor_claims)
