# The hardening distributions expect of what they ship, on every build so that the tests run
# the binaries as they ship: on Linux stack protectors, fortified libc calls where the
# optimiser can see sizes, full RELRO, a non-executable stack and a position-independent tool;
# on Windows address-space randomisation (high-entropy on 64-bit) and DEP for every image.
# Windows binaries get no stack protector: MinGW's needs libssp, one more run-time library.
if(MINGW)
    add_link_options(LINKER:--dynamicbase LINKER:--nxcompat)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        add_link_options(LINKER:--high-entropy-va)
    endif()
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-fstack-protector-strong>)
    # glibc fortifies only optimised code and warns about it at -O0.
    add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
    add_link_options(LINKER:-z,relro LINKER:-z,now LINKER:-z,noexecstack)
    # CMAKE_POSITION_INDEPENDENT_CODE then links executables with -pie as well.
    include(CheckPIESupported)
    check_pie_supported()
endif()
