# One static library per layer folder, zivor_FOLDER, linked only to the layers it names below
# it. A layer's headers are reached as "FOLDER/File.h" through an include folder of its own in
# the build tree that shows that folder alone, so a source can include only the layers its
# library links: an include of a higher layer, or of one not linked, does not compile.

# The include folder that shows the calling folder alone, as ROOT/FOLDER; sets Root and Folder
# in the caller.
macro(zivor_folder_root)
    get_filename_component(Folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    set(Root ${CMAKE_BINARY_DIR}/layers/${Folder})
    file(MAKE_DIRECTORY ${Root})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${Root}/${Folder} SYMBOLIC)
endmacro()

# Adds the layer library of the calling folder from the sources after SOURCES, linked to the
# layer libraries after DEPENDS (folder names) and to the other targets after LIBS.
function(zivor_layer)
    cmake_parse_arguments(PARSE_ARGV 0 Layer "" "" "SOURCES;DEPENDS;LIBS")
    zivor_folder_root()
    set(Target zivor_${Folder})
    add_library(${Target} STATIC ${Layer_SOURCES})
    target_include_directories(${Target} PUBLIC ${Root})
    foreach(Below ${Layer_DEPENDS})
        target_link_libraries(${Target} PUBLIC zivor_${Below})
    endforeach()
    target_link_libraries(${Target} PUBLIC ${Layer_LIBS})
endfunction()

# Adds the program Name of the calling folder from the sources after SOURCES, linked to the
# layer libraries after DEPENDS, and puts it into OUTPUT (a folder of the build tree), where the
# scripts, the tests and the install find it.
function(zivor_program Name)
    cmake_parse_arguments(PARSE_ARGV 1 Program "" "OUTPUT" "SOURCES;DEPENDS")
    zivor_folder_root()
    add_executable(${Name} ${Program_SOURCES})
    target_include_directories(${Name} PRIVATE ${Root})
    foreach(Below ${Program_DEPENDS})
        target_link_libraries(${Name} PRIVATE zivor_${Below})
    endforeach()
    set_target_properties(${Name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                                             ${CMAKE_BINARY_DIR}/${Program_OUTPUT})
endfunction()
