# Checks that the library's layers include only downwards: base <- crypto <- platform <- public.
# A file of a layer may include its own layer's headers and those of the layers below it, never
# those above. Includes are resolved beside the including file first, then from SOURCE_DIR, the
# way the compiler finds them.
# Usage: cmake -DSOURCE_DIR=<src> -P check_layers.cmake
if(NOT IS_DIRECTORY "${SOURCE_DIR}")
    message(FATAL_ERROR "SOURCE_DIR is not a directory: ${SOURCE_DIR}")
endif()
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
set(layers base crypto platform public)

# The rank of the layer that holds `relative` (a path below SOURCE_DIR), or -1 for none.
function(layer_rank relative out)
    string(REGEX MATCH "^[^/]+" top "${relative}")
    list(FIND layers "${top}" rank)
    set(${out} ${rank} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp"
     "${SOURCE_DIR}/*.in")
list(SORT sources)
if(NOT sources)
    message(FATAL_ERROR "no sources below ${SOURCE_DIR}")
endif()
set(violations 0)
foreach(source IN LISTS sources)
    layer_rank("${source}" own)
    if(own LESS 0)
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
        layer_rank("${target}" rank)
        if(rank GREATER own)
            message(SEND_ERROR "${source} includes ${target}, a layer above its own")
            math(EXPR violations "${violations} + 1")
        endif()
    endforeach()
endforeach()
if(violations GREATER 0)
    message(FATAL_ERROR "${violations} include(s) run upwards; the layers are base <- crypto <- "
                        "platform <- public")
endif()
list(LENGTH sources count)
message(STATUS "${count} files include only downwards")
