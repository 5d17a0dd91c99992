# Checks that the library's layers include only what docs/layout.md draws: a file of a layer may
# include its own layer's headers and those of the layers it stands on, nothing else:
#   base      (nothing)
#   crypto    base
#   platform  (nothing)
#   public    base, crypto, platform
# Includes are resolved beside the including file first, then from SOURCE_DIR, the way the
# compiler finds them.
# Usage: cmake -DSOURCE_DIR=<src> -P check_layers.cmake
if(NOT IS_DIRECTORY "${SOURCE_DIR}")
    message(FATAL_ERROR "SOURCE_DIR is not a directory: ${SOURCE_DIR}")
endif()
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
set(layers base crypto platform public)
set(stands_on_base "")
set(stands_on_crypto base)
set(stands_on_platform "")
set(stands_on_public base crypto platform)

# The layer that holds `relative` (a path below SOURCE_DIR), or empty for none.
function(layer_of relative out)
    string(REGEX MATCH "^[^/]+" top "${relative}")
    list(FIND layers "${top}" index)
    if(index LESS 0)
        set(top "")
    endif()
    set(${out} "${top}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp"
     "${SOURCE_DIR}/*.in")
list(SORT sources)
if(NOT sources)
    message(FATAL_ERROR "no sources below ${SOURCE_DIR}")
endif()
set(violations 0)
foreach(source IN LISTS sources)
    layer_of("${source}" own)
    if(own STREQUAL "")
        continue()
    endif()
    file(STRINGS "${SOURCE_DIR}/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    get_filename_component(directory "${source}" DIRECTORY)
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*$" "\\1" included
               "${line}")
        if(EXISTS "${SOURCE_DIR}/${directory}/${included}")
            set(target "${directory}/${included}")
        else()
            set(target "${included}")
        endif()
        cmake_path(NORMAL_PATH target)
        layer_of("${target}" layer)
        list(FIND stands_on_${own} "${layer}" below)
        if(NOT layer STREQUAL "" AND NOT layer STREQUAL own AND below LESS 0)
            message(SEND_ERROR "${source} includes ${target}, a layer ${own} does not stand on")
            math(EXPR violations "${violations} + 1")
        endif()
    endforeach()
endforeach()
if(violations GREATER 0)
    message(FATAL_ERROR "${violations} include(s) cross the layers; crypto stands on base, "
                        "public on base, crypto and platform, and base and platform on nothing")
endif()
list(LENGTH sources count)
message(STATUS "${count} files include only the layers they stand on")
