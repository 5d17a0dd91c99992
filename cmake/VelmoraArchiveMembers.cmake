# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) on the staged tree before it is archived: every member
# gets the time SOURCE_DATE_EPOCH gives (the commit's time under scripts/release) and a mode that
# depends on nothing but whether it is executable, so that the archive's bytes depend only on
# the files' contents.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    return()
endif()
execute_process(
    COMMAND chmod -R u=rwX,go=rX ${CPACK_TEMPORARY_INSTALL_DIRECTORY}
    COMMAND_ERROR_IS_FATAL ANY)
execute_process(
    COMMAND find ${CPACK_TEMPORARY_INSTALL_DIRECTORY} -exec touch -h -d @$ENV{SOURCE_DATE_EPOCH} {} +
    COMMAND_ERROR_IS_FATAL ANY)
