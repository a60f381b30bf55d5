# Included by an install(CODE) of packaging/CMakeLists.txt, at install time:
# OBJCOPY, STATIC_LIBRARY and OBJECTS (paths under the prefix) are set.
# A component installation handles only the files it installed.
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
if(EXISTS "${root}/${STATIC_LIBRARY}")
  execute_process(COMMAND ${OBJCOPY} --remove-section=.gnu.lto_* --remove-section=.gnu.lto_.*
    "${root}/${STATIC_LIBRARY}" COMMAND_ERROR_IS_FATAL ANY)
endif()
if(CMAKE_INSTALL_DO_STRIP)
  foreach(object IN LISTS OBJECTS)
    if(EXISTS "${root}/${object}")
      execute_process(COMMAND ${OBJCOPY} --remove-section=.comment "${root}/${object}" COMMAND_ERROR_IS_FATAL ANY)
    endif()
  endforeach()
endif()
