# Makes the release zip (cmake -P; cmake/Release.cmake passes the variables):
# the stripped program and the two texts are laid out in STAGING, given the
# source's time and one mode, and zipped in a fixed order.

# Without the source's time (no git, no SOURCE_DATE_EPOCH) the build's time.
if(NOT SOURCE_DATE_EPOCH)
    string(TIMESTAMP SOURCE_DATE_EPOCH "%s" UTC)
endif()

file(REMOVE_RECURSE ${STAGING})
file(MAKE_DIRECTORY ${STAGING})

# strip would stamp the program anew, but for SOURCE_DATE_EPOCH.
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH}
        ${STRIP} --strip-all -o ${STAGING}/MazeWalker.exe ${PROGRAM}
    COMMAND_ERROR_IS_FATAL ANY)

# The texts with Windows' line ends, the version written into README.txt.
function(WriteWindowsText source destination)
    file(READ ${source} text)
    string(CONFIGURE "${text}" text @ONLY)
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${destination} "${text}")
endfunction()
WriteWindowsText(${README} ${STAGING}/README.txt)
WriteWindowsText(${LICENSE} ${STAGING}/LICENSE.txt)

set(entries MazeWalker.exe README.txt LICENSE.txt)
foreach(entry IN LISTS entries)
    file(CHMOD ${STAGING}/${entry} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    execute_process(COMMAND touch -d @${SOURCE_DATE_EPOCH} ${STAGING}/${entry} COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# zip keeps times in local time: in UTC they are the same everywhere.
file(REMOVE ${RELEASE_ZIP} ${RELEASE_ZIP}.part)
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${ZIP} -X -9 -q ${RELEASE_ZIP}.part ${entries}
    WORKING_DIRECTORY ${STAGING}
    COMMAND_ERROR_IS_FATAL ANY)
file(RENAME ${RELEASE_ZIP}.part ${RELEASE_ZIP})

file(SHA256 ${RELEASE_ZIP} sum)
get_filename_component(name ${RELEASE_ZIP} NAME)
file(WRITE ${RELEASE_SUMS} "${sum}  ${name}\n")
