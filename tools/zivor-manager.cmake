# zivor-manager: the game manager that runs engines against each other or against a person.
# Everything but the entry point forms a library, so the tests can reach the rules directly.
add_library(zivor_manager STATIC
    ${CMAKE_CURRENT_LIST_DIR}/ManagerRules.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ManagerPlayer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ManagerProcess.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ManagerDisplay.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ManagerEngine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ManagerHuman.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ManagerMatch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ManagerMoveTable.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ManagerOptions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ManagerWorkDir.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ManagerChild.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ManagerStdio.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ManagerRecord.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ManagerOpenings.cpp)
target_include_directories(zivor_manager PUBLIC ${CMAKE_SOURCE_DIR})
# The openings' order is drawn from the platform's generator; matches run games on threads.
find_package(Threads REQUIRED)
target_link_libraries(zivor_manager PUBLIC zivor_core Threads::Threads)

add_executable(zivor-manager ${CMAKE_CURRENT_LIST_DIR}/ManagerMain.cpp)
target_link_libraries(zivor-manager PRIVATE zivor_manager)
