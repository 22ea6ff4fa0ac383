# What `cmake --install` puts into the prefix. Each engine reads its books from, and keeps its
# learning files in, the folder named like itself beside it (runwide/EnginePaths.h); the engines
# never create that folder, so the install makes it, empty.
include(GNUInstallDirs)
if(WIN32)
    # The layout tournaments take an engine in: the programs at the top, beside them the folder
    # of each (the program's name without ".exe"), the README, the licence with the notices of
    # what the programs contain, the notes on the protocols and the quick start.
    install(TARGETS zivor pbrain-zivor RUNTIME DESTINATION .)
    install(DIRECTORY DESTINATION zivor)
    install(DIRECTORY DESTINATION pbrain-zivor)
    install(FILES README.md LICENSE docs/ENGINES.txt docs/THIRD-PARTY-NOTICES.txt
                  docs/QUICKSTART-WINDOWS.txt DESTINATION .)
else()
    # The Linux layout: every program in bin/, where both engines (no extension) share the
    # folder bin/Zivor/.
    install(TARGETS zivor pbrain-zivor zivor-manager zivor-book zivor-board zivor-check-wins
            RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(DIRECTORY DESTINATION ${CMAKE_INSTALL_BINDIR}/Zivor)
    install(FILES README.md LICENSE docs/ENGINES.txt docs/THIRD-PARTY-NOTICES.txt
            DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
