# Writes the Debian symbols file of the shared library: every symbol it
# exports, each needing the version being built. Run after every link, so
# that the file always lists what the library exports.
# Arguments: NM, LIBRARY, SONAME, PACKAGE, DEV_PACKAGE, VERSION, OUTPUT.
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(symbols)
foreach(line IN LISTS lines)
  # "address type name"; upper-case types are global.
  if(line MATCHES "^[0-9a-f]+ [A-Z] (.+)$")
    list(APPEND symbols " ${CMAKE_MATCH_1}@Base ${VERSION}")
  endif()
endforeach()
list(SORT symbols)
list(JOIN symbols "\n" body)
file(WRITE ${OUTPUT}.new "${SONAME} ${PACKAGE} #MINVER#\n* Build-Depends-Package: ${DEV_PACKAGE}\n${body}\n")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
