# Installing Velk like a desktop program, and its Debian package (cpack -G DEB).
include(GNUInstallDirs)

install(TARGETS velk velk-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The reader of Jet files runs only as Velk's child process (JetReader finds it in
# ../libexec/velk from the program's folder).
install(TARGETS velk-jet-reader RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/velk)
# Velk finds its resources in ../share/velk from its own folder, as beside the build.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/sounds ${PROJECT_SOURCE_DIR}/resources/images
                  ${PROJECT_SOURCE_DIR}/resources/graphics ${PROJECT_SOURCE_DIR}/resources/help
        DESTINATION ${CMAKE_INSTALL_DATADIR}/velk)

set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(generated ${CMAKE_BINARY_DIR}/packaging)
install(FILES ${packaging}/velk.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging}/icons/velk.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${packaging}/icons/velk-${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME velk.png)
endforeach()
configure_file(${packaging}/velk.metainfo.xml ${generated}/velk.metainfo.xml @ONLY)
install(FILES ${generated}/velk.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Manual pages and the package's changelog, compressed as Debian wants them.
find_program(VELK_GZIP gzip REQUIRED)
set(compressed "")
foreach(page velk.1 velk-cli.1 changelog)
  configure_file(${packaging}/${page} ${generated}/${page} @ONLY)
  add_custom_command(OUTPUT ${generated}/${page}.gz
                     COMMAND ${VELK_GZIP} -9 -n -c ${generated}/${page} > ${generated}/${page}.gz
                     DEPENDS ${generated}/${page} VERBATIM)
  list(APPEND compressed ${generated}/${page}.gz)
endforeach()
add_custom_target(velk_manpages ALL DEPENDS ${compressed})
install(FILES ${generated}/velk.1.gz ${generated}/velk-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
configure_file(${packaging}/copyright ${generated}/copyright @ONLY)
install(FILES ${generated}/copyright ${generated}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velk)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velk)
set(CPACK_PACKAGE_VENDOR "Velk")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Velk developers <velk@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "oral anticoagulant therapy for the general practitioner")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Velk proposes the new weekly dose of warfarin or acenocoumarol from the\nlatest INR and explains it, spreads it over the days as whole, half and\nquarter tablets, proposes the next control and prints a day-by-day\ncalendar for the patient. Windows, messages and printouts are in Italian.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VELK_HOME_PAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the libraries do not tell: Qt's plugins (databases, the display), Qt's own Italian
# texts, and the desktop's tools for documents, e-mail and telephone.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, libqt6sql6-psql, libqt6sql6-odbc, qt6-qpa-plugins, libqt6svg6, qt6-translations-l10n, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "mdbtools, postgresql-client")
set(CPACK_STRIP_FILES ON)
include(CPack)
