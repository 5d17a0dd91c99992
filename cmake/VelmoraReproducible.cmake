# Optimised builds are reproducible: the same commit gives the same bytes from any directory at
# any time. Source paths in debug information and __FILE__ name the source tree as
# /usr/src/velmora-VERSION, wherever it lies (the build tree lies inside it, at the same place
# in every build; gdb's "set substitute-path" maps it back), and PE images carry no link time.
# Debug builds keep their real paths.
# scripts/release sets SOURCE_DATE_EPOCH, which gcc reads for __DATE__ and __TIME__ and CPack's
# archives for their members' times (cmake/VelmoraArchiveMembers.cmake).
add_compile_options(
    "$<$<AND:$<COMPILE_LANGUAGE:C,CXX>,$<NOT:$<CONFIG:Debug>>>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=/usr/src/velmora-${PROJECT_VERSION}>")
if(MINGW)
    add_link_options(LINKER:--no-insert-timestamp)
endif()
