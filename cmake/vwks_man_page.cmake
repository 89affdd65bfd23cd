# Makes the manual page vwks.1 from the command's own help with help2man:
# the top-level help, then each subcommand's help as a section of its own,
# then the hand-written sections of tool/man/vwks.h2m.
#   cmake -DVWKS=... -DHELP2MAN=... -DVERSION=... -DINCLUDE=... -DOUT=... -P vwks_man_page.cmake
set(commands convert identify ranges dump)
file(READ ${INCLUDE} sections)
set(generated "")
foreach(command ${commands})
  execute_process(COMMAND ${VWKS} ${command} --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${VWKS} ${command} --help failed")
  endif()
  string(REPLACE "\\" "\\e" help "${help}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
  string(APPEND generated "[COMMAND: ${command}]\n.nf\n${help}.fi\n\n")
endforeach()
get_filename_component(dir ${OUT} DIRECTORY)
file(WRITE ${dir}/vwks.h2m "${generated}${sections}")
execute_process(
  COMMAND ${HELP2MAN} --no-info --no-discard-stderr --version-string=${VERSION}
          --name=convert\ Vorlan\ DOS\ worksheets\ to\ HTML,\ JSON,\ CSV,\ text\ and\ XLSX
          --include=${dir}/vwks.h2m --output=${OUT} ${VWKS}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "help2man failed")
endif()
