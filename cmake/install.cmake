include(GNUInstallDirs)
# The program folder is installed whole; bin/ holds a link to the main program.
install(DIRECTORY "${BRENNIK_PROGRAM_FOLDER}/" DESTINATION "lib/brennik"
        USE_SOURCE_PERMISSIONS)
install(CODE "
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(CREATE_LINK \"../lib/brennik/brennik\"
       \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/brennik\" SYMBOLIC)
")
install(FILES "${PROJECT_SOURCE_DIR}/assets/brennik.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${PROJECT_SOURCE_DIR}/assets/art/brennik.png"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps")
