# On a Windows build against the Qt at GLITCHMILL_WINDOWS_QT (a cross-build, see
# scripts/test-windows.sh), copies what a window program needs to start from its build folder:
# the Qt DLLs, the MinGW runtime DLLs Qt was built with, and the platform and style plugins. Qt
# finds plugins in the folders beside the executable, so nothing has to be set to run it.
function(glitchmill_put_qt_beside target)
  if(NOT (WIN32 AND GLITCHMILL_WINDOWS_QT))
    return()
  endif()
  set(qt ${GLITCHMILL_WINDOWS_QT})
  set(dlls Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll libstdc++-6.dll libgcc_s_seh-1.dll
           libwinpthread-1.dll ${ARGN})
  list(TRANSFORM dlls PREPEND ${qt}/bin/)
  set(folder $<TARGET_FILE_DIR:${target}>)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${dlls} ${folder}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}/platforms ${folder}/styles
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${qt}/plugins/platforms/qwindows.dll
            ${qt}/plugins/platforms/qoffscreen.dll ${folder}/platforms
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${qt}/plugins/styles/qwindowsvistastyle.dll
            ${folder}/styles
    VERBATIM)
endfunction()
