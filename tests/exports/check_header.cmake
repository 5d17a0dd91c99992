# Compiles the public header as a host would, with every compiler given, warnings as errors.
#   -DCOMPILERS=compiler[|flag...],... -DSOURCE= -DINCLUDE_DIR=
string(REPLACE "," ";" COMPILERS "${COMPILERS}")
set(flags -std=c++17 -fsyntax-only -Wall -Wextra -Wnon-virtual-dtor -Wpedantic -Werror)
foreach(compiler IN LISTS COMPILERS)
    string(REPLACE "|" ";" command "${compiler}")
    execute_process(COMMAND ${command} ${flags} -I${INCLUDE_DIR} ${SOURCE}
                    RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(failed OR NOT out STREQUAL "")
        string(REPLACE ";" " " shown "${command}")
        message(FATAL_ERROR "${shown}: the public header does not compile cleanly\n${out}")
    endif()
    message(STATUS "clean: ${command}")
endforeach()
