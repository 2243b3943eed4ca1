# The release for Windows users: MazeWalker-<version>-win32.zip, and beside it
# SHA256SUMS, in the build tree. The zip holds the program stripped of its
# debug sections and symbols, README.txt for Windows users and LICENSE.txt, in
# that order, each with the source's time and the same modes: every clean
# build of one commit gives the same bytes. Made with every build of the tree,
# and by `cmake --build build --target package`.
#
# Info-ZIP's zip makes it: with -X it writes neither owners nor access times,
# which CPack's archive writer puts into every entry.
find_program(ZIP_PROGRAM zip)
if(NOT ZIP_PROGRAM)
    message(FATAL_ERROR "zip (Info-ZIP) makes the release zip: install the package zip (scripts/install-deps does)")
endif()

set(RELEASE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win32)
set(RELEASE_ZIP ${CMAKE_BINARY_DIR}/${RELEASE_NAME}.zip)
set(RELEASE_SUMS ${CMAKE_BINARY_DIR}/SHA256SUMS)
add_custom_command(OUTPUT ${RELEASE_ZIP} ${RELEASE_SUMS}
    COMMAND ${CMAKE_COMMAND}
        -DPROGRAM=$<TARGET_FILE:MazeWalker>
        -DREADME=${PROJECT_SOURCE_DIR}/docs/release/README.txt
        -DLICENSE=${PROJECT_SOURCE_DIR}/LICENSE
        -DPROJECT_VERSION=${PROJECT_VERSION}
        -DSOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH}
        -DSTRIP=${CMAKE_STRIP}
        -DZIP=${ZIP_PROGRAM}
        -DSTAGING=${CMAKE_BINARY_DIR}/release
        -DRELEASE_ZIP=${RELEASE_ZIP}
        -DRELEASE_SUMS=${RELEASE_SUMS}
        -P ${PROJECT_SOURCE_DIR}/cmake/MakeRelease.cmake
    DEPENDS MazeWalker ${PROJECT_SOURCE_DIR}/docs/release/README.txt ${PROJECT_SOURCE_DIR}/LICENSE
        ${PROJECT_SOURCE_DIR}/cmake/MakeRelease.cmake
    COMMENT "Making ${RELEASE_NAME}.zip"
    VERBATIM)
add_custom_target(package ALL DEPENDS ${RELEASE_ZIP} ${RELEASE_SUMS})
