# Optimised builds are reproducible: the same commit gives the same bytes from any directory at
# any time. Source paths in debug information and __FILE__ are written relative to the source
# tree (the build tree lies inside it, at the same relative place in every build), and PE images
# carry no link time. Debug builds keep absolute paths, for debuggers run from anywhere.
# scripts/release sets SOURCE_DATE_EPOCH, which gcc reads for __DATE__ and __TIME__ and CPack's
# archives for their members' times (cmake/VelmoraArchiveMembers.cmake).
add_compile_options(
    "$<$<AND:$<COMPILE_LANGUAGE:C,CXX>,$<NOT:$<CONFIG:Debug>>>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=>")
if(MINGW)
    add_link_options(LINKER:--no-insert-timestamp)
endif()
