# The version the library reads from HOST: the tool encrypts SETTINGS and previews them for
# HOST under EMULATOR; every composed address must end with &v=2.5.14.
#   -DEMULATOR= -DTOOL= -DSETTINGS= -DHOST= -DWORK_DIR=
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${EMULATOR} ${TOOL} encrypt ${SETTINGS} -o ${WORK_DIR}/QNConfig.json
                RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(failed)
    message(FATAL_ERROR "velmora encrypt failed\n${out}")
endif()
execute_process(COMMAND ${EMULATOR} ${TOOL} preview ${WORK_DIR}/QNConfig.json --host ${HOST}
                RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(failed OR NOT out MATCHES "&v=2\\.5\\.14\n" OR out MATCHES "&v=(\n|[^2])")
    message(FATAL_ERROR "the host's addresses do not all end with &v=2.5.14\n${out}")
endif()
message(STATUS "the host's version resource gives &v=2.5.14")
