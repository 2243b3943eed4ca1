# Cross-compiles for 64-bit Windows with mingw-w64 and runs the results under
# 64-bit Wine: the configuration that runs on hosts without 32-bit code.
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(TOOLCHAIN_PREFIX x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
