# The header-only dependencies, from Debian's CMake packages. Those packages live under the
# host's /usr, which a cross build's find root leaves out, so they are looked up outside it.
find_package(RapidJSON CONFIG REQUIRED NO_CMAKE_FIND_ROOT_PATH)

# An interface target TARGET for the headers in INCLUDE_DIR/HEADER_DIR. A cross build never
# puts the host's include directory on its path (the host's C library headers would replace
# the target's): there the library's own header directory is reached through a directory of
# its own in the build tree.
function(velmora_header_library target include_dir header_dir)
    add_library(${target} INTERFACE)
    if(CMAKE_CROSSCOMPILING)
        set(own_dir ${CMAKE_BINARY_DIR}/thirdparty/${target})
        file(MAKE_DIRECTORY ${own_dir})
        file(CREATE_LINK ${include_dir}/${header_dir} ${own_dir}/${header_dir} SYMBOLIC)
        set(include_dir ${own_dir})
    endif()
    target_include_directories(${target} SYSTEM INTERFACE ${include_dir})
endfunction()

velmora_header_library(velmora_rapidjson "${RAPIDJSON_INCLUDE_DIRS}" rapidjson)
# SSE2 string and white-space scanning where every processor of the target has SSE2: x86-64
# only, never the 32-bit DLL. On this one target, so that every unit that includes RapidJSON
# sees the same definitions.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$" AND CMAKE_SIZEOF_VOID_P EQUAL 8)
    target_compile_definitions(velmora_rapidjson INTERFACE RAPIDJSON_SSE2)
endif()
