# Install rules and packages: `cmake --install` puts the programs under bin/; `cpack` makes a
# ZIP on Windows and a tar archive elsewhere.
include(GNUInstallDirs)

install(TARGETS glitchmill-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(GLITCHMILL_BUILD_WINDOW)
  install(TARGETS glitchmill RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(WIN32)
    # windeployqt copies the Qt DLLs and plugins the window needs beside it.
    qt_generate_deploy_app_script(TARGET glitchmill FILENAME_VARIABLE glitchmill_deploy_script
                                  NO_UNSUPPORTED_PLATFORM_ERROR)
    install(SCRIPT ${glitchmill_deploy_script})
  endif()
endif()
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME Glitchmill)
set(CPACK_PACKAGE_VENDOR Glitchmill)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Damages bytes of a file in controlled ways")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME windows-x86_64)
else()
  set(CPACK_GENERATOR TGZ)
endif()
include(CPack)
