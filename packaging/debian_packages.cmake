# `cpack -G DEB` in the build directory makes one Debian package per
# component (see CMakeLists.txt). Dependencies on shared libraries are
# computed by dpkg-shlibdeps; the packages that took files over from the
# single package of version 1 break and replace it, so it upgrades cleanly.
# Configure with -DCMAKE_INSTALL_PREFIX=/usr to package: the pkg-config file
# and CMake package then name /usr.
set(CPACK_PACKAGE_NAME fennimarch)
set(CPACK_PACKAGE_VENDOR "the Fennimarch developers")
set(CPACK_PACKAGE_CONTACT "Fennimarch developers <fennimarch@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL library development runner)
if(FENNIMARCH_BUILD_HOST)
  list(APPEND CPACK_COMPONENTS_ALL dialog)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://example.org/fennimarch)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(old_single_package "fennimarch (<< 2.0.0)")

# Descriptions: the first line is the synopsis, the rest the extended text.
# CPack indents every line after the first by one space itself; an empty
# line separates paragraphs.
set(about_engine
"Fennimarch is a small script engine that executes a script while it parses
it: a table-driven LALR(1) parser runs each grammar rule's action the
moment it reduces the rule, with no syntax tree, and a while loop repeats
by moving the scanner back to its own keyword.")

set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME ${library_package})
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIBRARY_DESCRIPTION "script engine that runs a script while it parses it - library
${about_engine}

This package holds the shared library that programs embedding the engine
use.")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_BREAKS "${old_single_package}")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_REPLACES "${old_single_package}")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA
  ${CMAKE_CURRENT_SOURCE_DIR}/triggers ${CMAKE_CURRENT_BINARY_DIR}/symbols)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_STRICT_PERMISSION ON)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/symbols
  COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DLIBRARY=$<TARGET_FILE:fennimarch_engine_shared>
    -DSONAME=$<TARGET_SONAME_FILE_NAME:fennimarch_engine_shared> -DPACKAGE=${library_package} -DDEV_PACKAGE=libfennimarch-dev
    -DVERSION=${PROJECT_VERSION} -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/symbols
    -P ${CMAKE_CURRENT_SOURCE_DIR}/write_symbols.cmake
  DEPENDS fennimarch_engine_shared ${CMAKE_CURRENT_SOURCE_DIR}/write_symbols.cmake
  VERBATIM)
add_custom_target(fennimarch_symbols ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/symbols)

set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS library)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libfennimarch-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "script engine that runs a script while it parses it - development files
${about_engine}

This package holds what programs embedding the engine are built with: the
header, the static library, a CMake package (find_package(Fennimarch)) and
a pkg-config file.")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_BREAKS "${old_single_package}")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_REPLACES "${old_single_package}")

set(CPACK_DEBIAN_RUNNER_PACKAGE_NAME fennimarch)
set(CPACK_DEBIAN_RUNNER_PACKAGE_SECTION interpreters)
set(CPACK_DEBIAN_RUNNER_DESCRIPTION "script engine that runs a script while it parses it - runner
${about_engine}

This package holds the command-line runner fennimarch, which runs script
files, inline scripts and an interactive session, the language reference
(fennimarch(7) and an HTML page), example scripts, a bash completion and a
syntax definition for editors.")
set(CPACK_DEBIAN_RUNNER_PACKAGE_SUGGESTS brindlecombe)

set(CPACK_DEBIAN_DIALOG_PACKAGE_NAME brindlecombe)
set(CPACK_DEBIAN_DIALOG_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_DIALOG_DESCRIPTION "desktop test host for the Fennimarch script engine
${about_engine}

Brindlecombe is a Qt dialog around the engine: a script box, an output box
and Run, with line numbers, breakpoints, stepping through the parse and a
view of the variables.")
# The code font and the Song face for Chinese text that the dialog chooses
# (host/look/code_font.cpp, host/window/dialog_font.cpp).
set(CPACK_DEBIAN_DIALOG_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_DIALOG_PACKAGE_RECOMMENDS "fonts-arphic-uming | fonts-noto-cjk")
set(CPACK_DEBIAN_DIALOG_PACKAGE_BREAKS "${old_single_package}")
set(CPACK_DEBIAN_DIALOG_PACKAGE_REPLACES "${old_single_package}")

# CPack writes maintainer scripts that call ldconfig for a library under
# /usr/lib; Debian wants the ldconfig trigger (packaging/triggers) instead,
# so the library package is built again without them.
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/drop_ldconfig_scripts.cmake)
include(CPack)
