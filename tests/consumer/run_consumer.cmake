# Installs the build into a fresh prefix, builds tests/consumer against it as a separate project,
# runs it from the installed tree, and checks that the installed package names no build path.
#   -DBUILD_DIR= -DSOURCE_DIR= -DWORK_DIR= -DTOOLCHAIN= (may be empty) -DEMULATOR= (may be empty)
#   -DGENERATOR= -DCXX_FLAGS= -DLINK_FLAGS= (the build's own, so that sanitizer builds match)
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/install)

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
message(STATUS "${run_output}")
