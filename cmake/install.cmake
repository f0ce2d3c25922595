include(GNUInstallDirs)


# The program folder is installed whole; bin/ holds a link to the main program. The help pages go
# read-only, as a first start would make them: the program then never changes an installed file.
install(DIRECTORY "${BRENNIK_PROGRAM_FOLDER}/" DESTINATION "lib/brennik"
        USE_SOURCE_PERMISSIONS
        PATTERN "BRK*.dat" PERMISSIONS OWNER_READ GROUP_READ WORLD_READ)
# Stripped where the install asks for it (cmake --install --strip, and the package).
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program brennik pkzip25 plantlink)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                              --strip-unneeded
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/brennik/\${program}\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(CREATE_LINK \"../lib/brennik/brennik\"
       \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/brennik\" SYMBOLIC)
")
install(FILES "${PROJECT_SOURCE_DIR}/assets/brennik.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
# The safe file's type, which the file manager then shows with its own icon and opens with
# Brennik; shared-mime-info's trigger updates the database.
install(FILES "${PROJECT_SOURCE_DIR}/assets/brennik-safe.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/mime/packages" RENAME "brennik.xml")
install(DIRECTORY "${PROJECT_SOURCE_DIR}/assets/icons/"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons")

configure_file("${PROJECT_SOURCE_DIR}/assets/brennik.metainfo.xml.in"
               "${CMAKE_BINARY_DIR}/share/org.brennik.Brennik.metainfo.xml" @ONLY)
install(FILES "${CMAKE_BINARY_DIR}/share/org.brennik.Brennik.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

# Manual pages and the changelog, compressed as Debian keeps them: gzip -9n, no name or time.
set(compressed "")
foreach(page brennik pkzip25 plantlink)
  list(APPEND compressed "man/${page}.1")
endforeach()
list(APPEND compressed "debian/changelog")
set(compressed_outputs "")
foreach(file IN LISTS compressed)
  set(output "${CMAKE_BINARY_DIR}/share/${file}.gz")
  add_custom_command(OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/share/man" "${CMAKE_BINARY_DIR}/share/debian"
    COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" sh "${PROJECT_SOURCE_DIR}/assets/${file}" "${output}"
    DEPENDS "${PROJECT_SOURCE_DIR}/assets/${file}"
    VERBATIM)
  list(APPEND compressed_outputs "${output}")
endforeach()
add_custom_target(brennik_compressed_docs ALL DEPENDS ${compressed_outputs})
install(FILES "${CMAKE_BINARY_DIR}/share/man/brennik.1.gz" "${CMAKE_BINARY_DIR}/share/man/pkzip25.1.gz"
              "${CMAKE_BINARY_DIR}/share/man/plantlink.1.gz"
        DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${CMAKE_BINARY_DIR}/share/debian/copyright"
              "${CMAKE_BINARY_DIR}/share/debian/changelog.gz"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/brennik")
install(FILES "${PROJECT_SOURCE_DIR}/assets/debian/lintian-overrides"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides" RENAME brennik)

# The Debian package (scripts/package.sh): the same layout under /usr, its library dependencies
# found by dpkg-shlibdeps from what the executables link, the executables stripped.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "brennik")
set(CPACK_PACKAGE_VENDOR "Brennik developers")
set(CPACK_PACKAGE_CONTACT "${BRENNIK_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keeps single files in a password-locked safe")
# CPack puts the summary first and indents these lines; an empty line parts paragraphs.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Brennik shows the picture of a safe. Drag a file onto it from the built-in
browser or from a file manager, type a password twice, and the file is packed
into an AES-256 enciphered ZIP archive beside it; the plain file goes and the
safe list remembers it. Drag the safe-list entry back onto the safe and type
the password, and the file comes back where it was.

Safe files are standard ZIP archives (WinZip AES, deflated on all cores) that
7-Zip and other AES-capable tools read. The package also holds plantlink,
which puts a shortcut to Brennik on the desktop.")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${BRENNIK_HOMEPAGE}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
include(CPack)
