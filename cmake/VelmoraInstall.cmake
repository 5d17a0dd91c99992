# What `cmake --install` lays out: the public header, the shared library (with its import
# libraries and Velmora.def on Windows), the configuration tool, and a CMake package with the
# imported target Velmora::velmora (plus velmora.pc on Linux). velmora_core and the platform
# headers stay private.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(VELMORA_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Velmora)

install(FILES ${PROJECT_SOURCE_DIR}/include/velmora/ILinkManager.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/velmora)
if(WIN32)
    # The import libraries are made from the module-definition files, not by the linker.
    install(FILES $<TARGET_FILE:velmora> DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${CMAKE_BINARY_DIR}/lib/libvelmora.dll.a ${CMAKE_BINARY_DIR}/lib/Velmora.lib
                  ${CMAKE_BINARY_DIR}/lib/Velmora.def
            DESTINATION ${CMAKE_INSTALL_LIBDIR})
    set(VELMORA_PACKAGE_LIBRARY "${CMAKE_INSTALL_BINDIR}/Velmora.dll")
else()
    install(TARGETS velmora LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
    set(VELMORA_PACKAGE_LIBRARY
        "${CMAKE_INSTALL_LIBDIR}/libvelmora.so.${PROJECT_VERSION_MAJOR}")
    # velmora.pc finds the prefix from its own place, so the tree may be installed anywhere.
    file(RELATIVE_PATH VELMORA_PC_PREFIX "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
    configure_file(${PROJECT_SOURCE_DIR}/cmake/velmora.pc.in ${CMAKE_BINARY_DIR}/velmora.pc @ONLY)
    install(FILES ${CMAKE_BINARY_DIR}/velmora.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endif()
if(TARGET velmora-tool)
    install(TARGETS velmora-tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/VelmoraConfig.cmake.in
    ${CMAKE_BINARY_DIR}/VelmoraConfig.cmake INSTALL_DESTINATION ${VELMORA_PACKAGE_DIR}
    PATH_VARS CMAKE_INSTALL_INCLUDEDIR CMAKE_INSTALL_LIBDIR VELMORA_PACKAGE_LIBRARY)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/VelmoraConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/VelmoraConfig.cmake ${CMAKE_BINARY_DIR}/VelmoraConfigVersion.cmake
        DESTINATION ${VELMORA_PACKAGE_DIR})
