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

# The Debian package (scripts/package.sh): the same layout under /usr, its library dependencies
# found by dpkg-shlibdeps from what the executables link.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "brennik")
set(CPACK_PACKAGE_VENDOR "Brennik developers")
set(CPACK_PACKAGE_CONTACT "Brennik developers <brennik@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Keeps single files in a password-locked safe")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
include(CPack)
