# Cross build for 64-bit Windows with MinGW-w64; its tests need a Wine prefix made while wine64 is
# installed.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VELMORA_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
