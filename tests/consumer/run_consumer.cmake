# Installs the build into a fresh prefix laid out and named as the release archive, builds
# tests/consumer against it as a separate project, runs it from the installed tree, and checks
# that the installed package names no build path. Then follows the installed README's guides for
# a host of this platform word for word: its shell commands, run as they stand from the
# directory that holds the archive's directory and host.cpp.
#   -DBUILD_DIR= -DSOURCE_DIR= -DWORK_DIR= -DTOOLCHAIN= (may be empty) -DEMULATOR= (may be empty)
#   -DGENERATOR= -DCXX_FLAGS= -DLINK_FLAGS= (the build's own, so that sanitizer builds match)
#   -DPACKAGE_NAME= (the archive's directory)
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/${PACKAGE_NAME})

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(failed)
        string(REPLACE ";" " " command "${ARGN}")
        message(FATAL_ERROR "${command}\n${out}")
    endif()
    set(run_output "${out}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

file(GLOB_RECURSE package_files ${prefix}/*.cmake ${prefix}/*.pc)
foreach(file IN LISTS package_files)
    file(READ ${file} content)
    foreach(path IN ITEMS ${BUILD_DIR} ${SOURCE_DIR})
        string(FIND "${content}" "${path}" position)
        if(NOT position EQUAL -1)
            message(FATAL_ERROR "${file} names the build path ${path}")
        endif()
    endforeach()
endforeach()
foreach(private IN ITEMS libvelmora_core.a include/platform include/public include/crypto)
    if(EXISTS ${prefix}/lib/${private} OR EXISTS ${prefix}/${private})
        message(FATAL_ERROR "the private ${private} is installed")
    endif()
endforeach()

set(configure ${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/consumer -B ${WORK_DIR}/build -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}")
if(TOOLCHAIN)
    # A cross toolchain searches packages only under its own root: name the package directly.
    list(APPEND configure -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DVelmora_DIR=${prefix}/lib/cmake/Velmora)
endif()
run(${configure})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)

# The host runs beside the installed library, as a product ships it.
if(EMULATOR)
    file(COPY ${WORK_DIR}/build/consumer.exe DESTINATION ${prefix}/bin)
    run(${EMULATOR} ${prefix}/bin/consumer.exe)
else()
    run(${WORK_DIR}/build/consumer)
endif()
message(STATUS "cmake package: ${run_output}")

# The guides build with the plain compiler; a sanitizer build of the library needs its runtime
# in the host too, so there the CMake package above is the whole proof.
if(CXX_FLAGS MATCHES "-fsanitize")
    message(STATUS "the README's guides are followed in the lanes without sanitizers")
    return()
endif()

# The shell blocks (```sh) of the README section whose heading is HEADING, each as one text;
# with a third argument, the blocks of that language.
function(guide_blocks heading out)
    set(language sh)
    if(ARGC GREATER 2)
        set(language ${ARGV2})
    endif()
    file(STRINGS ${prefix}/README.md lines)
    set(blocks)
    set(in_section FALSE)
    set(block "")
    set(in_block FALSE)
    foreach(line IN LISTS lines)
        if(line MATCHES "^#")
            set(in_section FALSE)
            if(line STREQUAL heading)
                set(in_section TRUE)
            endif()
        elseif(in_section AND line STREQUAL "```${language}")
            set(in_block TRUE)
            set(block "")
        elseif(in_block AND line STREQUAL "```")
            set(in_block FALSE)
            list(APPEND blocks "${block}")
        elseif(in_block)
            string(APPEND block "${line}\n")
        endif()
    endforeach()
    list(LENGTH blocks count)
    if(count EQUAL 0)
        message(FATAL_ERROR "README.md has no shell commands under '${heading}'")
    endif()
    set(${out} "${blocks}" PARENT_SCOPE)
endfunction()

# Runs the shell text as a script in the guide's directory.
set(guide_directory ${WORK_DIR})
file(COPY_FILE ${SOURCE_DIR}/tests/consumer/main.cpp ${guide_directory}/host.cpp)
function(follow name text)
    file(WRITE ${WORK_DIR}/${name}.sh "set -e\n${text}")
    execute_process(COMMAND sh ${WORK_DIR}/${name}.sh WORKING_DIRECTORY ${guide_directory}
                    RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(failed)
        message(FATAL_ERROR "${name}: the README's commands fail\n${text}\n${out}")
    endif()
endfunction()
function(run_host name host expect)
    execute_process(COMMAND ${EMULATOR} ${host} WORKING_DIRECTORY ${guide_directory}
                    RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(expect STREQUAL "success" AND (failed OR NOT out MATCHES "all answers as expected"))
        message(FATAL_ERROR "${name}: the host built by the README's commands fails\n${out}")
    elseif(expect STREQUAL "failure" AND NOT failed)
        message(FATAL_ERROR "${name}: the host runs without what the README says it needs\n${out}")
    endif()
    message(STATUS "${name}: ${expect} as the README says")
endfunction()

if(EMULATOR)
    # MinGW-w64: linked against the import library, the host needs MinGW's run-time DLLs beside
    # it, or links them in with -static.
    guide_blocks("### MinGW-w64" blocks)
    list(LENGTH blocks count)
    if(NOT count EQUAL 3)
        message(FATAL_ERROR "README.md: ${count} MinGW-w64 command blocks, expected 3")
    endif()
    list(GET blocks 0 build_dynamic)
    list(GET blocks 1 copy_runtime)
    list(GET blocks 2 build_static)
    follow("mingw: link the import library" "${build_dynamic}")
    run_host("mingw: without the run-time DLLs" host.exe failure)
    follow("mingw: copy the run-time DLLs" "${copy_runtime}")
    run_host("mingw: with the run-time DLLs" host.exe success)
    file(GLOB runtime_dlls ${guide_directory}/lib*.dll)
    file(REMOVE ${guide_directory}/host.exe ${runtime_dlls})
    follow("mingw: link statically" "${build_static}")
    run_host("mingw: -static, with Velmora.dll alone" host.exe success)

    # The host's version: the README's resource script, compiled and linked by its commands,
    # gives the library's addresses the host's version; without it they end with "&v=". The
    # settings lie elsewhere than beside the host, which expects none.
    file(MAKE_DIRECTORY ${WORK_DIR}/settings)
    run(${EMULATOR} ${prefix}/bin/velmora.exe encrypt ${SOURCE_DIR}/examples/settings.json
        -o ${WORK_DIR}/settings/QNConfig.json)
    run(${EMULATOR} ${prefix}/bin/velmora.exe preview ${WORK_DIR}/settings/QNConfig.json
        --host ${guide_directory}/host.exe)
    if(run_output MATCHES "&v=[0-9]")
        message(FATAL_ERROR "a host without a version resource gives a version\n${run_output}")
    endif()
    guide_blocks("### The host's version" resources rc)
    list(GET resources 0 resource)
    file(WRITE ${guide_directory}/host.rc "${resource}")
    guide_blocks("### The host's version" blocks)
    list(GET blocks 0 build_versioned)
    file(REMOVE ${guide_directory}/host.exe)
    follow("mingw: with the version resource" "${build_versioned}")
    run_host("mingw: with the version resource" host.exe success)
    run(${EMULATOR} ${prefix}/bin/velmora.exe preview ${WORK_DIR}/settings/QNConfig.json
        --host ${guide_directory}/host.exe)
    if(NOT run_output MATCHES "&v=2\\.5\\.14\n")
        message(FATAL_ERROR "the README's version resource does not give &v=2.5.14\n${run_output}")
    endif()
    message(STATUS "mingw: the README's version resource gives &v=2.5.14")
else()
    # pkg-config from the unpacked archive: the run path makes the loader find the library.
    guide_blocks("### pkg-config, from the unpacked archive" blocks)
    list(GET blocks 0 build)
    string(REPLACE " -Wl,-rpath,$(pkg-config --variable=libdir velmora)" "" build_without_rpath
           "${build}")
    if(build_without_rpath STREQUAL build)
        message(FATAL_ERROR "README.md: the run path is not pkg-config's libdir\n${build}")
    endif()
    follow("pkg-config: without a run path" "${build_without_rpath}")
    run_host("pkg-config: without a run path" ./host failure)
    follow("pkg-config: with the run path" "${build}")
    run_host("pkg-config: with the run path" ./host success)

    # The same commands where the archive's directory has a space in its path.
    set(spaced "${WORK_DIR}/with space")
    file(COPY ${prefix} DESTINATION ${spaced})
    file(COPY_FILE ${guide_directory}/host.cpp ${spaced}/host.cpp)
    set(guide_directory ${spaced})
    follow("pkg-config: a path with a space" "${build}")
    run_host("pkg-config: a path with a space" ./host success)
    set(guide_directory ${WORK_DIR})

    # The host's version in its package note, written by each linker the README names; the
    # tool reads it back as the library does.
    file(MAKE_DIRECTORY ${WORK_DIR}/settings)
    run(${prefix}/bin/velmora encrypt ${SOURCE_DIR}/examples/settings.json -o ${WORK_DIR}/settings/QNConfig.json)
    string(REGEX MATCH "^export PKG_CONFIG_PATH=[^\n]*\n" environment "${build}")
    set(heading "### The host's version and the user's language")
    guide_blocks("${heading}" blocks)
    list(GET blocks 0 build_noted)
    file(READ ${prefix}/README.md readme)
    foreach(linker IN ITEMS "-fuse-ld=bfd" "-fuse-ld=gold" "-fuse-ld=mold"
                            "-B/usr/lib/llvm-16/bin -fuse-ld=lld")
        string(FIND "${readme}" "`${linker}`" named)
        if(named EQUAL -1)
            message(FATAL_ERROR "README.md does not name the linker option ${linker}")
        endif()
        string(REPLACE " -o host\n" " ${linker} -o host\n" build_linked "${build_noted}")
        file(REMOVE ${guide_directory}/host)
        follow("package note: ${linker}" "${environment}${build_linked}")
        run(${prefix}/bin/velmora preview ${WORK_DIR}/settings/QNConfig.json --host ${guide_directory}/host)
        if(NOT run_output MATCHES "&v=2\\.5\\.14\n")
            message(FATAL_ERROR "${linker}: the host's note does not give &v=2.5.14\n${run_output}")
        endif()
        message(STATUS "package note: ${linker} writes it; &v=2.5.14")
    endforeach()
endif()
