# Installs the game under the usual prefixes: the executable in bin/, its content in
# share/supermarket/content (the game finds it from the executable's folder), an icon and a
# desktop entry; `cpack -G DEB` packs the same tree.
include(GNUInstallDirs)

install(TARGETS supermarket RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The layout the executable looks for: bin/ and share/ side by side.
if(NOT CMAKE_INSTALL_BINDIR STREQUAL "bin" OR NOT CMAKE_INSTALL_DATADIR STREQUAL "share")
  message(WARNING "The game looks for its content at ../share/supermarket/content from its executable; "
                  "with these install folders set SUPERMARKET_CONTENT_DIR when running it")
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/content/ DESTINATION ${CMAKE_INSTALL_DATADIR}/supermarket/content)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/supermarket.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/supermarket.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_PACKAGE_NAME supermarket)
set(CPACK_PACKAGE_VERSION 0.1.0)
set(CPACK_PACKAGE_VENDOR "The supermarket game's developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "First-person supermarket management game")
set(CPACK_PACKAGE_CONTACT "supermarket developers <supermarket@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON) # library packages read off the executable
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
include(CPack)
