# What `cmake --install` lays out: the public header, the shared library (with its import
# libraries and Velmora.def on Windows), the configuration tool, and a CMake package with the
# imported target Velmora::velmora (plus velmora.pc on Linux). velmora_core and the platform
# headers stay private.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# Everything installed here ships in the release archive; only the debug files do not.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME runtime)

option(VELMORA_SEPARATE_DEBUG_INFO
       "Install the library and the tool stripped, with their debug information in NAME.debug"
       OFF)

# Installs the binary of TARGET, built as FILE_NAME, into DESTINATION. With separate debug
# information the installed copy is stripped and names its debug file, with a checksum, in
# .gnu_debuglink; the debug file goes into the component "debug", beside the binary, where
# debuggers and addr2line look for it.
function(velmora_install_binary target file_name destination)
    if(NOT VELMORA_SEPARATE_DEBUG_INFO)
        install(PROGRAMS $<TARGET_FILE:${target}> DESTINATION ${destination})
        return()
    endif()
    set(directory ${CMAKE_BINARY_DIR}/shipped)
    set(stripped ${directory}/${file_name})
    add_custom_command(OUTPUT ${stripped} ${stripped}.debug
        COMMAND ${CMAKE_COMMAND} -E make_directory ${directory}
        COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> ${stripped}.debug
        COMMAND ${CMAKE_OBJCOPY} --strip-unneeded $<TARGET_FILE:${target}> ${stripped}
        COMMAND ${CMAKE_OBJCOPY} --add-gnu-debuglink=${stripped}.debug ${stripped}
        DEPENDS ${target} $<TARGET_FILE:${target}>
        VERBATIM)
    add_custom_target(${target}_shipped ALL DEPENDS ${stripped} ${stripped}.debug)
    install(PROGRAMS ${stripped} DESTINATION ${destination})
    install(FILES ${stripped}.debug DESTINATION ${destination} COMPONENT debug)
endfunction()

set(VELMORA_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Velmora)

install(FILES ${PROJECT_SOURCE_DIR}/include/velmora/ILinkManager.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/velmora)
if(WIN32)
    # The import libraries are made from the module-definition files, not by the linker.
    velmora_install_binary(velmora Velmora.dll ${CMAKE_INSTALL_BINDIR})
    install(FILES ${CMAKE_BINARY_DIR}/lib/libvelmora.dll.a ${CMAKE_BINARY_DIR}/lib/Velmora.lib
                  ${CMAKE_BINARY_DIR}/lib/Velmora.def
            DESTINATION ${CMAKE_INSTALL_LIBDIR})
    set(VELMORA_PACKAGE_LIBRARY "${CMAKE_INSTALL_BINDIR}/Velmora.dll")
else()
    # The library and the links to it that the loader (soname) and the linker look for.
    velmora_install_binary(velmora libvelmora.so.${PROJECT_VERSION} ${CMAKE_INSTALL_LIBDIR})
    install(FILES $<TARGET_SONAME_FILE:velmora> $<TARGET_LINKER_FILE:velmora>
            DESTINATION ${CMAKE_INSTALL_LIBDIR})
    set(VELMORA_PACKAGE_LIBRARY
        "${CMAKE_INSTALL_LIBDIR}/libvelmora.so.${PROJECT_VERSION_MAJOR}")
    # velmora.pc finds the prefix from its own place, so the tree may be installed anywhere.
    file(RELATIVE_PATH VELMORA_PC_PREFIX "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
    configure_file(${PROJECT_SOURCE_DIR}/cmake/velmora.pc.in ${CMAKE_BINARY_DIR}/velmora.pc @ONLY)
    install(FILES ${CMAKE_BINARY_DIR}/velmora.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endif()
if(TARGET velmora-tool)
    velmora_install_binary(velmora-tool velmora${CMAKE_EXECUTABLE_SUFFIX} ${CMAKE_INSTALL_BINDIR})
endif()

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/VelmoraConfig.cmake.in
    ${CMAKE_BINARY_DIR}/VelmoraConfig.cmake INSTALL_DESTINATION ${VELMORA_PACKAGE_DIR}
    PATH_VARS CMAKE_INSTALL_INCLUDEDIR CMAKE_INSTALL_LIBDIR VELMORA_PACKAGE_LIBRARY)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/VelmoraConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/VelmoraConfig.cmake ${CMAKE_BINARY_DIR}/VelmoraConfigVersion.cmake
        DESTINATION ${VELMORA_PACKAGE_DIR})
