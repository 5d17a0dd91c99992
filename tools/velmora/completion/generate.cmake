# Writes velmora's man page (MAN) and bash completion (COMPLETION) from the built tool's own help
# (TOOL), so that neither can tell of a command or option the tool does not have.
# cmake -DTOOL=velmora -DVERSION=1.2.3 -DMAN=velmora.1 -DCOMPLETION=velmora -P generate.cmake

# Blank lines of the help stay lines of the page.
cmake_policy(SET CMP0007 NEW)

# The lines of `velmora ARGS... --help` as a list. Semicolons and brackets would split or join
# list elements: they travel as placeholders until the text is written.
function(help_lines out)
    execute_process(COMMAND ${TOOL} ${ARGN} --help OUTPUT_VARIABLE text RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${TOOL} ${ARGN} --help failed: ${status}")
    endif()
    string(REPLACE ";" "@SEMICOLON@" text "${text}")
    string(REPLACE "[" "@OPEN@" text "${text}")
    string(REPLACE "]" "@CLOSE@" text "${text}")
    string(REGEX REPLACE "\n$" "" text "${text}")
    string(REPLACE "\n" ";" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(restore out text)
    string(REPLACE "@SEMICOLON@" ";" text "${text}")
    string(REPLACE "@OPEN@" "[" text "${text}")
    string(REPLACE "@CLOSE@" "]" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# A line of text as roff shows it: backslashes and minus signs escaped, and a control
# character at the start made text.
function(roff out line)
    restore(line "${line}")
    string(REPLACE "\\" "\\e" line "${line}")
    string(REPLACE "-" "\\-" line "${line}")
    if(line MATCHES "^[.']")
        set(line "\\&${line}")
    endif()
    set(${out} "${line}" PARENT_SCOPE)
endfunction()

# The commands, and their summaries, that velmora --help lists under Subcommands.
help_lines(top)
set(commands "")
set(summaries "")
set(listed FALSE)
list(GET top 0 description)
foreach(line IN LISTS top)
    if(listed AND line MATCHES "^  ([a-z]+) +(.*)$")
        list(APPEND commands ${CMAKE_MATCH_1})
        list(APPEND summaries "${CMAKE_MATCH_2}")
    endif()
    if(line STREQUAL "Subcommands:")
        set(listed TRUE)
    endif()
endforeach()
if(NOT commands)
    message(FATAL_ERROR "${TOOL} --help lists no commands")
endif()

roff(description "${description}")
string(REGEX REPLACE "\\.$" "" name_line "${description}")
# The summary reads on after the name's dash: its first letter in lower case.
string(SUBSTRING "${name_line}" 0 1 first)
string(SUBSTRING "${name_line}" 1 -1 rest)
string(TOLOWER "${first}" first)
set(name_line "${first}${rest}")
set(man ".TH VELMORA 1 \"\" \"velmora ${VERSION}\" \"User Commands\"\n")
string(APPEND man ".SH NAME\nvelmora \\- ${name_line}\n")
string(APPEND man ".SH SYNOPSIS\n.B velmora\n.I COMMAND\n.RI [ OPTIONS ]\n.br\n")
string(APPEND man ".B velmora help\n.RI [ COMMAND ]\n")
string(APPEND man ".SH DESCRIPTION\n${description}\nEach command's usage follows, as\n")
string(APPEND man ".B velmora help\n.I COMMAND\nprints it.\n")
string(APPEND man ".SH COMMANDS\n")
set(index 0)
foreach(command IN LISTS commands)
    list(GET summaries ${index} summary)
    roff(summary "${summary}")
    string(APPEND man ".TP\n.B ${command}\n${summary}\n")
    math(EXPR index "${index} + 1")
endforeach()

set(cases "")
foreach(command IN LISTS commands)
    help_lines(help ${command})
    string(APPEND man ".SS velmora ${command}\n.nf\n")
    set(options "")
    foreach(line IN LISTS help)
        roff(shown "${line}")
        string(APPEND man "${shown}\n")
        # An option line: its names, -o,--output, come first.
        if(line MATCHES "^  +(-[-A-Za-z,]+)")
            string(REPLACE "," ";" names "${CMAKE_MATCH_1}")
            list(APPEND options ${names})
        endif()
    endforeach()
    string(APPEND man ".fi\n")
    list(JOIN options " " options)
    string(APPEND cases "        ${command}) options=\"${options}\" ;;\n")
endforeach()

string(APPEND man ".SH EXIT STATUS\n0 for success, 1 for errors, findings or failures,\n")
string(APPEND man "2 for bad usage, as each command's usage tells.\n")
string(APPEND man ".SH SEE ALSO\nThe rules page, rules.md, installed with the tool,\n")
string(APPEND man "and the settings format, settings\\-format.md.\n")
file(WRITE ${MAN} "${man}")

list(JOIN commands " " command_words)
file(WRITE ${COMPLETION} "# bash completion for velmora: commands, each command's options, file names.
_velmora() {
    local cur=\${COMP_WORDS[COMP_CWORD]}
    local commands=\"${command_words}\"
    if [ \"\$COMP_CWORD\" -eq 1 ] && [[ \$cur == -* ]]; then
        COMPREPLY=(\$(compgen -W \"--help --version\" -- \"\$cur\"))
        return
    fi
    if [ \"\$COMP_CWORD\" -eq 1 ]; then
        COMPREPLY=(\$(compgen -W \"\$commands\" -- \"\$cur\"))
        return
    fi
    local options=\"\"
    case \${COMP_WORDS[1]} in
${cases}        *) return ;;
    esac
    if [ \"\${COMP_WORDS[1]}\" = help ] && [ \"\$COMP_CWORD\" -eq 2 ] && [[ \$cur != -* ]]; then
        COMPREPLY=(\$(compgen -W \"\$commands\" -- \"\$cur\"))
    elif [[ \$cur == -* ]]; then
        COMPREPLY=(\$(compgen -W \"\$options\" -- \"\$cur\"))
    else
        COMPREPLY=(\$(compgen -f -- \"\$cur\"))
    fi
}
complete -o filenames -F _velmora velmora
")
