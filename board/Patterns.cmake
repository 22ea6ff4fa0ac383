# The pattern tables are generated when the engine is built: zivor-patterns writes them as a
# C++ source into the build tree, and that source is compiled into the board library, so the
# engine only reads constant data at run time.
if(CMAKE_CROSSCOMPILING)
    # A cross build cannot run its own programs: the generator is built a second time, for the
    # build machine, as a project of its own in the build tree.
    include(ExternalProject)
    set(ZIVOR_HOST_PATTERNS_DIR ${CMAKE_BINARY_DIR}/host-patterns)
    ExternalProject_Add(zivor_host_patterns
        SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/host
        BINARY_DIR ${ZIVOR_HOST_PATTERNS_DIR}
        CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
        INSTALL_COMMAND ""
        BUILD_ALWAYS ON
        BUILD_BYPRODUCTS ${ZIVOR_HOST_PATTERNS_DIR}/zivor-patterns)
    set(ZIVOR_PATTERN_GENERATOR ${ZIVOR_HOST_PATTERNS_DIR}/zivor-patterns)
    # The external project is only ordered before the tables; naming its program as well makes
    # a rebuilt generator write the tables again.
    set(ZIVOR_PATTERN_GENERATOR_TARGET zivor_host_patterns ${ZIVOR_PATTERN_GENERATOR})
else()
    add_executable(zivor-patterns ${CMAKE_CURRENT_SOURCE_DIR}/PatternGen.cpp)
    set(ZIVOR_PATTERN_GENERATOR zivor-patterns)
    set(ZIVOR_PATTERN_GENERATOR_TARGET zivor-patterns)
endif()

set(ZIVOR_PATTERN_TABLES ${CMAKE_BINARY_DIR}/generated/PatternTables.cpp)
add_custom_command(
    OUTPUT ${ZIVOR_PATTERN_TABLES}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND ${ZIVOR_PATTERN_GENERATOR} --emit ${ZIVOR_PATTERN_TABLES}
    DEPENDS ${ZIVOR_PATTERN_GENERATOR_TARGET}
    COMMENT "Generating the pattern tables"
    VERBATIM)
# The rule is tied to the board library through a target of its own.
add_custom_target(zivor_pattern_tables DEPENDS ${ZIVOR_PATTERN_TABLES})
target_sources(zivor_board PRIVATE ${ZIVOR_PATTERN_TABLES})
add_dependencies(zivor_board zivor_pattern_tables)
