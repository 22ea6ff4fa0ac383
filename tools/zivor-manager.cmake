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
    ${CMAKE_CURRENT_LIST_DIR}/ManagerOptions.cpp)
target_include_directories(zivor_manager PUBLIC ${CMAKE_SOURCE_DIR})

add_executable(zivor-manager ${CMAKE_CURRENT_LIST_DIR}/ManagerMain.cpp)
target_link_libraries(zivor-manager PRIVATE zivor_manager)
