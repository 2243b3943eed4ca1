# The judge of whole frames (tests/reference) as a shared library for the
# Linux host, which the end-to-end tests load from Python: judging natively
# spares a Wine start (and emulation, on some hosts) per screenshot.
#
# Included from a cross-compiled tree's tests/CMakeLists.txt; builds the host
# project tests/reference/host with the host's own compiler into
# ${CMAKE_BINARY_DIR}/host-judge and sets HOST_JUDGE_LIBRARY to the library's
# path (target host_judge, built with the rest). Nothing on a Windows host.
if(CMAKE_HOST_WIN32)
    return()
endif()

include(ExternalProject)

set(HOST_JUDGE_DIR ${CMAKE_BINARY_DIR}/host-judge)
set(HOST_JUDGE_LIBRARY ${HOST_JUDGE_DIR}/libframejudge.so)

# Configured afresh, not through ExternalProject's default command: nothing of
# the cross toolchain may reach the host project, neither the cache variables
# (the toolchain file, the system name, the compilers) nor the environment's
# CMAKE_TOOLCHAIN_FILE, which CMake reads as a default toolchain.
ExternalProject_Add(host_judge
    SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/../tests/reference/host
    BINARY_DIR ${HOST_JUDGE_DIR}
    PREFIX ${HOST_JUDGE_DIR}/external
    CONFIGURE_COMMAND ${CMAKE_COMMAND} -E env --unset=CMAKE_TOOLCHAIN_FILE
        ${CMAKE_COMMAND} -G ${CMAKE_GENERATOR} -S <SOURCE_DIR> -B <BINARY_DIR>
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR>
    BUILD_ALWAYS TRUE
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${HOST_JUDGE_LIBRARY})
