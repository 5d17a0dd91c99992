# Checks that only the AES-NI engine's functions hold vector instructions in a 32-bit x86
# library, which must run on processors without SSE2 (or SSE, or MMX): the engine asks the
# processor first, no other code does.
#   -DLIBRARY=path -DOBJDUMP=objdump -DWORK_FILE=path (for the disassembly)
execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${LIBRARY} OUTPUT_FILE ${WORK_FILE}
                RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${OBJDUMP} -d ${LIBRARY} failed")
endif()
# Function labels, and instructions with MMX or SSE registers or the SSE-only fences and hints.
set(vector "%[xy]?mm[0-9]|[lsm]fence|movnti|prefetch")
file(STRINGS ${WORK_FILE} lines REGEX "^[0-9a-f]+ <[^>]+>:$|${vector}")
file(REMOVE ${WORK_FILE})
set(function "")
set(engine_functions "")
set(offenders "")
foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-f]+ <([^>]+)>:$")
        set(function "${CMAKE_MATCH_1}")
    elseif(function MATCHES "AesNi")
        list(APPEND engine_functions "${function}")
    elseif(NOT function MATCHES "^\\.")
        # A label of a section, not of a function, marks data that the linker placed among the
        # code (the exception tables), which the disassembler reads as instructions.
        list(APPEND offenders "${function}: ${line}")
    endif()
endforeach()
list(REMOVE_DUPLICATES engine_functions)
if(offenders)
    list(JOIN offenders "\n" offenders)
    message(FATAL_ERROR "vector instructions outside the AES-NI engine:\n${offenders}")
endif()
if(NOT engine_functions)
    message(FATAL_ERROR "no AES-NI engine function found: the check reads no symbols")
endif()
list(LENGTH engine_functions count)
message(STATUS "vector instructions only in the ${count} functions of the AES-NI engine")
