# Install rules and packages: `cmake --install` puts the programs under bin/ (and, elsewhere than
# on Windows, the desktop entry and the icons under share/); `cpack` makes a ZIP on Windows, a
# Debian package and a tar archive elsewhere.
include(GNUInstallDirs)

install(TARGETS glitchmill-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(GLITCHMILL_BUILD_WINDOW)
  # The window starts its image decoder from its own folder.
  install(TARGETS glitchmill glitchmill-decoder RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(WIN32 AND GLITCHMILL_WINDOWS_QT)
    # A cross-build has no windeployqt: the DLLs and plugins the window needs, named.
    set(qt ${GLITCHMILL_WINDOWS_QT})
    install(FILES ${qt}/bin/Qt6Core.dll ${qt}/bin/Qt6Gui.dll ${qt}/bin/Qt6Widgets.dll
                  ${qt}/bin/libstdc++-6.dll ${qt}/bin/libgcc_s_seh-1.dll
                  ${qt}/bin/libwinpthread-1.dll
            DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${qt}/plugins/platforms/qwindows.dll
            DESTINATION ${CMAKE_INSTALL_BINDIR}/platforms)
    install(FILES ${qt}/plugins/styles/qwindowsvistastyle.dll
            DESTINATION ${CMAKE_INSTALL_BINDIR}/styles)
  elseif(WIN32)
    # windeployqt copies the Qt DLLs and plugins the window needs beside it.
    qt_generate_deploy_app_script(TARGET glitchmill FILENAME_VARIABLE glitchmill_deploy_script
                                  NO_UNSUPPORTED_PLATFORM_ERROR)
    install(SCRIPT ${glitchmill_deploy_script})
  else()
    install(FILES packaging/glitchmill.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(DIRECTORY ${PROJECT_BINARY_DIR}/src/ui/icons/
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
  endif()
endif()
if(NOT WIN32)
  install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_PACKAGE_NAME Glitchmill)
set(CPACK_PACKAGE_VENDOR Glitchmill)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Damages bytes of a file in controlled ways")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME windows-x86_64)
else()
  set(CPACK_GENERATOR DEB TGZ)
  set(CPACK_DEBIAN_PACKAGE_NAME glitchmill)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION devel)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Glitchmill developers <glitchmill@example.org>")
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "Damages bytes of a file in controlled ways\n Glitchmill replaces bytes of a copy of a file (or the file itself) by chosen\n rules and records every change, so that you can watch how another program reacts\n and apply or revert the same changes later. With glitchmill-cli for scripts.")
  # Named rather than found by dpkg-shlibdeps, so that a build with the sanitizers packages too.
  # fonts-wine: a free Tahoma with Tahoma's metrics, the window's font.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libqt6widgets6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6core6 (>= 6.4), libstdc++6, libc6, libunwind8, libelf1, fonts-wine, qt6-image-formats-plugins")
endif()
include(CPack)
