# The pattern tables are generated when the engine is built: zivor-patterns writes them as a
# C++ source into the build tree, and that source is compiled into the core library, so the
# engine only reads constant data at run time.
add_executable(zivor-patterns ${CMAKE_CURRENT_SOURCE_DIR}/PatternGen.cpp)

set(ZIVOR_PATTERN_TABLES ${CMAKE_BINARY_DIR}/generated/PatternTables.cpp)
add_custom_command(
    OUTPUT ${ZIVOR_PATTERN_TABLES}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND zivor-patterns --emit ${ZIVOR_PATTERN_TABLES}
    DEPENDS zivor-patterns
    COMMENT "Generating the pattern tables"
    VERBATIM)
# The core library is declared in another folder, so the rule is tied to it through a target.
add_custom_target(zivor_pattern_tables DEPENDS ${ZIVOR_PATTERN_TABLES})
target_sources(zivor_core PRIVATE ${ZIVOR_PATTERN_TABLES})
add_dependencies(zivor_core zivor_pattern_tables)
