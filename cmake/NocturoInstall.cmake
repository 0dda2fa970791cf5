# The system-wide install (`cmake --install build --prefix /usr`, DESTDIR
# honoured) and the Debian package (`cpack -G DEB` in the build tree).
# What goes where is written down in docs/install.md.
include_guard()

set(NOCTURO_HACK_DIR ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver)
set(NOCTURO_LOCKER_DIR ${CMAKE_INSTALL_LIBEXECDIR}/xsecurelock)
set(NOCTURO_DATA_DIR ${CMAKE_INSTALL_DATADIR}/nocturo)
set(NOCTURO_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/nocturo)
set(NOCTURO_MAN_DIR ${CMAKE_INSTALL_MANDIR}/man1)
set(NOCTURO_LINUX_DIR ${CMAKE_SOURCE_DIR}/resources/linux)
set(NOCTURO_INSTALL_STAGE ${CMAKE_BINARY_DIR}/install-stage)

# The saver under the name xscreensaver and its settings program look for;
# Nocturo.scr and nocturo in the path are links to it.
# (Installed as a target, so that a stripping install strips it, then renamed.)
install(TARGETS nocturo_scr RUNTIME DESTINATION ${NOCTURO_HACK_DIR})
install(CODE "
    file(RENAME \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${NOCTURO_HACK_DIR}/Nocturo.scr\"
         \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${NOCTURO_HACK_DIR}/nocturo\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(CREATE_LINK ../${NOCTURO_HACK_DIR}/nocturo
         \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/Nocturo.scr\" SYMBOLIC)
    file(CREATE_LINK ../${NOCTURO_HACK_DIR}/nocturo
         \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/nocturo\" SYMBOLIC)")
install(TARGETS nocturo-sky nocturo-snapshot nocturo-settings nocturo-wallpaper
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${NOCTURO_LINUX_DIR}/nocturo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
install(FILES ${NOCTURO_LINUX_DIR}/nocturo.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications/screensavers)
install(PROGRAMS ${NOCTURO_LINUX_DIR}/saver_nocturo DESTINATION ${NOCTURO_LOCKER_DIR})

# The applications-menu entry of the settings and its icon, drawn at build
# time by nocturo-snapshot (resources/CMakeLists.txt).
install(FILES ${NOCTURO_LINUX_DIR}/nocturo-settings.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(side ${NOCTURO_ICON_SIZES})
    install(FILES ${NOCTURO_ICON_DIR}/nocturo_${side}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${side}x${side}/apps
            RENAME nocturo.png)
endforeach()

# nocturo-wallpaper's user service and timer, for every user's systemd.
set(NOCTURO_WALLPAPER_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR}/nocturo-wallpaper)
configure_file(${NOCTURO_LINUX_DIR}/nocturo-wallpaper.service.in
               ${NOCTURO_INSTALL_STAGE}/nocturo-wallpaper.service @ONLY)
install(FILES ${NOCTURO_INSTALL_STAGE}/nocturo-wallpaper.service
              ${NOCTURO_LINUX_DIR}/nocturo-wallpaper.timer DESTINATION lib/systemd/user)


# The pictures and the city files, all made at build time.
install(FILES ${CMAKE_BINARY_DIR}/resources/moon_2048x1024.bmp
              ${CMAKE_BINARY_DIR}/resources/moon_256x128.bmp
              ${CMAKE_BINARY_DIR}/resources/moon_4096x2048.bmp
              ${CMAKE_BINARY_DIR}/resources/town_en
              ${CMAKE_BINARY_DIR}/resources/town_ru DESTINATION ${NOCTURO_DATA_DIR})

# Manual pages, compressed as Debian wants them; Nocturo.scr(1) is nocturo(1).
set(NOCTURO_MAN_PAGES nocturo nocturo-sky nocturo-snapshot nocturo-settings nocturo-wallpaper)
set(NOCTURO_MAN_OUTPUTS)
foreach(page ${NOCTURO_MAN_PAGES})
    set(source ${CMAKE_SOURCE_DIR}/resources/man/${page}.1)
    set(output ${NOCTURO_INSTALL_STAGE}/${page}.1.gz)
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${NOCTURO_INSTALL_STAGE}
        COMMAND gzip -9nc ${source} > ${output}
        DEPENDS ${source} VERBATIM)
    list(APPEND NOCTURO_MAN_OUTPUTS ${output})
endforeach()
install(FILES ${NOCTURO_MAN_OUTPUTS} DESTINATION ${NOCTURO_MAN_DIR})
install(CODE "
    file(CREATE_LINK nocturo.1.gz
         \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${NOCTURO_MAN_DIR}/Nocturo.scr.1.gz\" SYMBOLIC)")

# The package's copyright and changelog. The changelog's sign-off line is
# the maintainer's, filled in when installing (cmake/NocturoMaintainer.cmake).
install(FILES ${NOCTURO_LINUX_DIR}/copyright DESTINATION ${NOCTURO_DOC_DIR})
# The read-me the About box opens.
install(FILES ${CMAKE_SOURCE_DIR}/resources/readme.txt DESTINATION ${NOCTURO_DOC_DIR})
install(CODE "
    include(${CMAKE_SOURCE_DIR}/cmake/NocturoMaintainer.cmake)
    configure_file(${NOCTURO_LINUX_DIR}/changelog ${NOCTURO_INSTALL_STAGE}/changelog @ONLY)
    execute_process(COMMAND gzip -9nf ${NOCTURO_INSTALL_STAGE}/changelog)
    file(INSTALL ${NOCTURO_INSTALL_STAGE}/changelog.gz
         DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${NOCTURO_DOC_DIR}\")")

add_custom_target(install_files ALL DEPENDS ${NOCTURO_MAN_OUTPUTS})
add_dependencies(install_files town_files icons moon_pictures)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nocturo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Nocturo developers")
# The maintainer is read when the package is made, not when configured.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/NocturoMaintainer.cmake)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xscreensaver)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS xsecurelock)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
# CPack puts the summary first and indents these lines itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Nocturo draws the Moon as a lit sphere over a field of twinkling stars. Its
phase and the tilt of its bright limb follow the true direction of the Sun
for the observer's place at the current moment, and the times of moonrise,
moonset, sunrise and sunset are shown over the picture.

The package installs the saver for xscreensaver, its settings (Nocturo in
the applications menu), a saver module for xsecurelock, a screensaver entry
for MATE, the tools nocturo-sky, nocturo-snapshot and nocturo-settings, and
nocturo-wallpaper with its user timer, which keeps the Moon of now as the
desktop's wallpaper. The command nocturo --use-in-xscreensaver makes it the
screen saver that xscreensaver runs.")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D Moon screen saver")
include(CPack)
