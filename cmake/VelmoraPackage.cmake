# Release archives with CPack, two per platform: the installed tree plus a README written for
# the archive, the settings-format guide and the example settings; and beside it a debug archive
# with the debug information of the shipped binaries, which ship stripped.
if(WIN32)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(VELMORA_PACKAGE_PLATFORM win64)
        set(VELMORA_README_BITS 64)
        set(VELMORA_README_MACHINE x64)
        set(VELMORA_README_DLLTOOL_MACHINE i386:x86-64)
        set(VELMORA_README_LIBGCC libgcc_s_seh-1.dll)
        set(VELMORA_README_HIGH_ENTROPY ", with `HIGH_ENTROPY_VA`")
        set(VELMORA_README_MSVC_TARGET x86_64-pc-windows-msvc)
        set(VELMORA_README_LINK_MACHINE /machine:x64)
        set(VELMORA_README_KILL_AT "")
        set(VELMORA_README_KERNEL32_NAMES ", as `WriteFile`")
        set(VELMORA_README_SAFESEH "")
    else()
        set(VELMORA_PACKAGE_PLATFORM win32)
        set(VELMORA_README_BITS 32)
        set(VELMORA_README_MACHINE x86)
        set(VELMORA_README_DLLTOOL_MACHINE i386)
        set(VELMORA_README_LIBGCC libgcc_s_dw2-1.dll)
        set(VELMORA_README_HIGH_ENTROPY "")
        set(VELMORA_README_MSVC_TARGET i686-pc-windows-msvc)
        set(VELMORA_README_LINK_MACHINE "/machine:x86 /safeseh")
        set(VELMORA_README_KILL_AT "-k ")
        set(VELMORA_README_KERNEL32_NAMES
            " with its stdcall decoration, as `WriteFile@20`; `-k` imports it undecorated")
        set(VELMORA_README_SAFESEH "
`/safeseh` needs every object to carry a table of its exception handlers; llvm-dlltool's
import libraries do, but GNU dlltool's (MinGW's `libkernel32.a`) do not, and linking one of
those needs `/safeseh:no` in place of `/safeseh`.
")
    endif()
    set(VELMORA_README_TRIPLE ${CMAKE_C_COMPILER_TARGET})
    set(VELMORA_README_TEMPLATE windows)
    set(CPACK_GENERATOR ZIP)
else()
    string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" VELMORA_PACKAGE_PLATFORM)
    set(VELMORA_README_TEMPLATE linux)
    set(CPACK_GENERATOR TGZ)
endif()
set(VELMORA_PACKAGE_NAME "Velmora-${PROJECT_VERSION}-${VELMORA_PACKAGE_PLATFORM}")

# The README's table of sizes is measured from the stripped binaries and their debug files when
# they are installed (cmake/VelmoraSizes.cmake); a build that ships them unstripped has none.
set(VELMORA_ARCHIVE_README ${CMAKE_BINARY_DIR}/archive/README.md)
if(VELMORA_SEPARATE_DEBUG_INFO)
    set(VELMORA_README_SIZES "@SIZES@")
else()
    set(VELMORA_README_SIZES "(Measured in the release archives only.)")
endif()
configure_file(${PROJECT_SOURCE_DIR}/docs/archive/README-${VELMORA_README_TEMPLATE}.md.in
               ${VELMORA_ARCHIVE_README} @ONLY)
install(FILES ${PROJECT_SOURCE_DIR}/docs/settings-format.md
              ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES
        DESTINATION .)
if(VELMORA_SEPARATE_DEBUG_INFO)
    if(WIN32)
        set(sized "bin/Velmora.dll|${CMAKE_BINARY_DIR}/shipped/Velmora.dll"
                  "bin/velmora.exe|${CMAKE_BINARY_DIR}/shipped/velmora.exe")
    else()
        set(sized "lib/libvelmora.so.${PROJECT_VERSION}|${CMAKE_BINARY_DIR}/shipped/libvelmora.so.${PROJECT_VERSION}"
                  "bin/velmora|${CMAKE_BINARY_DIR}/shipped/velmora")
    endif()
    install(CODE "execute_process(COMMAND \"${CMAKE_COMMAND}\" -DREADME=${VELMORA_ARCHIVE_README}
                      \"-DOUTPUT=\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/README.md\"
                      -DOBJDUMP=${CMAKE_OBJDUMP} \"-DBINARIES=${sized}\"
                      -P ${PROJECT_SOURCE_DIR}/cmake/VelmoraSizes.cmake
                  COMMAND_ERROR_IS_FATAL ANY)")
else()
    install(FILES ${VELMORA_ARCHIVE_README} DESTINATION .)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/examples/settings.json DESTINATION examples)
# The debug files are built from the same code and ship under the same terms.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES
        DESTINATION . COMPONENT debug)

set(CPACK_PACKAGE_NAME Velmora)
set(CPACK_PACKAGE_VENDOR Velmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME ${VELMORA_PACKAGE_NAME})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
# One archive per component, both unpacking into the same directory, so that the debug files
# land beside the binaries they describe.
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_ARCHIVE_RUNTIME_FILE_NAME ${VELMORA_PACKAGE_NAME})
set(CPACK_ARCHIVE_DEBUG_FILE_NAME ${VELMORA_PACKAGE_NAME}-debug)
# Members' times and modes fixed before archiving, so that a release is reproducible.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/VelmoraArchiveMembers.cmake)
include(CPack)
