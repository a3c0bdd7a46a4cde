# Builds the packages of the build tree BINARY_DIR with cpack into a scratch folder and checks that
# each holds the programs, the desktop entry, every icon size and the guide.
# cmake -DBINARY_DIR=... -DSCRATCH=... -P check_packages.cmake
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
execute_process(COMMAND ${CMAKE_CPACK_COMMAND} --config ${BINARY_DIR}/CPackConfig.cmake
                        -B ${SCRATCH}
                WORKING_DIRECTORY ${SCRATCH} RESULT_VARIABLE built OUTPUT_VARIABLE output
                ERROR_VARIABLE output)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "cpack failed:\n${output}")
endif()

set(expected
    usr/bin/glitchmill usr/bin/glitchmill-cli usr/bin/glitchmill-decoder usr/share/applications/glitchmill.desktop
    usr/share/doc/Glitchmill/README.md)
foreach(size 16 24 32 48 64 128 256)
  list(APPEND expected usr/share/icons/hicolor/${size}x${size}/apps/glitchmill.png)
endforeach()

function(expect_contents package listing)
  foreach(path ${expected})
    string(FIND "${listing}" "${path}\n" found)
    if(found EQUAL -1)
      message(FATAL_ERROR "${package} lacks ${path}; it holds:\n${listing}")
    endif()
  endforeach()
endfunction()

file(GLOB debs ${SCRATCH}/*.deb)
file(GLOB archives ${SCRATCH}/*.tar.gz)
list(LENGTH debs deb_count)
list(LENGTH archives archive_count)
if(NOT deb_count EQUAL 1 OR NOT archive_count EQUAL 1)
  message(FATAL_ERROR "expected one .deb and one .tar.gz, found: ${debs} ${archives}")
endif()

execute_process(COMMAND dpkg-deb --contents ${debs} OUTPUT_VARIABLE deb_listing)
expect_contents(${debs} "${deb_listing}")
execute_process(COMMAND dpkg-deb --field ${debs} Package Depends OUTPUT_VARIABLE fields)
if(NOT fields MATCHES "Package: glitchmill\n" OR NOT fields MATCHES "libqt6widgets6" OR NOT fields MATCHES "fonts-wine")
  message(FATAL_ERROR "unexpected control fields:\n${fields}")
endif()

# The archive holds the same tree under a folder named after the package; tar lists it with
# its own prefix, which "usr/..." still ends.
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${archives} OUTPUT_VARIABLE archive_listing)
string(REPLACE "/bin/" "/usr/bin/" archive_listing "${archive_listing}")
string(REPLACE "/share/" "/usr/share/" archive_listing "${archive_listing}")
expect_contents(${archives} "${archive_listing}")
file(REMOVE_RECURSE ${SCRATCH})
