# The Debian package: `cpack -G DEB` in the build folder makes
# voxaline_<version>_<arch>.deb, installing under /usr, its dependencies
# read off the program's shared libraries by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME voxaline)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "${VOX_ABOUT_AUTHOR} <${VOX_ABOUT_EMAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "dial a telephone by sound")
set(CPACK_PACKAGE_DESCRIPTION
    "Voxaline shows a twelve-key telephone keypad whose keys play their DTMF\n"
    "tone pairs through the speaker: held to the speaker, the handset's\n"
    "microphone hears the tones and the telephone dials. Whole numbers are\n"
    "dialled as written, from the command line, tel: links, the clipboard or a\n"
    "drop on the keypad. It lives in the system tray, one copy per user.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VOX_ABOUT_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its display plugins at run time, where dpkg-shlibdeps cannot see
# them; a sound server is what the tones go to.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pipewire-pulse | pulseaudio, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-wayland")

# What Debian asks of every package's documentation folder.
string(TIMESTAMP VOX_RELEASE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in
               ${CMAKE_CURRENT_BINARY_DIR}/changelog @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/copyright.in
               ${CMAKE_CURRENT_BINARY_DIR}/copyright @ONLY)
set(changelog_gz ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${changelog_gz}
    COMMAND gzip -9nc ${CMAKE_CURRENT_BINARY_DIR}/changelog > ${changelog_gz}
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog)
add_custom_target(voxaline_changelog ALL DEPENDS ${changelog_gz})
install(FILES ${changelog_gz} ${CMAKE_CURRENT_BINARY_DIR}/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/voxaline)

include(CPack)
