# SPDX-License-Identifier: MIT
# The Debian package, from the same install rules as `cmake --install` (which also install the
# licence as the package's copyright file); its name is the project's:
#   cmake --build BUILD && (cd BUILD && cpack -G DEB)
# The fields a Debian package declares are written once, in debian/control, for this package
# and for the one dpkg-buildpackage builds.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/debian/control)
# The value of field in the stanza of debian/control that starts with "Source" or "Package",
# its continuation lines joined by line breaks without their leading blank.
function(debian_control_field result stanza field)
  file(STRINGS ${PROJECT_SOURCE_DIR}/debian/control lines ENCODING UTF-8)
  set(in_stanza FALSE)
  set(in_field FALSE)
  set(value "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^(Source|Package):")
      string(COMPARE EQUAL "${CMAKE_MATCH_1}" "${stanza}" in_stanza)
    endif()
    if(NOT in_stanza OR line MATCHES "^#")
      continue()
    endif()
    if(line MATCHES "^${field}:[ \t]*(.*)$")
      set(value "${CMAKE_MATCH_1}")
      set(in_field TRUE)
    elseif(in_field AND line MATCHES "^[ \t](.*)$")
      string(APPEND value "\n${CMAKE_MATCH_1}")
    else()
      set(in_field FALSE)
    endif()
  endforeach()
  if(value STREQUAL "")
    message(FATAL_ERROR "debian/control has no ${field} in its ${stanza} stanza")
  endif()
  set(${result} "${value}" PARENT_SCOPE)
endfunction()

set(CPACK_PACKAGE_VENDOR "The Quorvane developers")
set(CPACK_PACKAGE_CONTACT "${QUORVANE_PACKAGE_CONTACT}")
# CPack would take three parts of the version; the program carries four.
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
debian_control_field(description Package Description)
# The first line is the summary; string(REGEX REPLACE) would match "^" again after each line.
string(FIND "${description}" "\n" summary_end)
string(SUBSTRING "${description}" 0 ${summary_end} CPACK_PACKAGE_DESCRIPTION_SUMMARY)
math(EXPR body_start "${summary_end} + 1")
string(SUBSTRING "${description}" ${body_start} -1 CPACK_PACKAGE_DESCRIPTION)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/packages")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
debian_control_field(CPACK_DEBIAN_PACKAGE_SECTION Source Section)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The fonts the window needs besides the shared libraries, which CPack adds itself: the window
# font of the layout, and DejaVu for the chart's bar glyph, which Liberation's faces lack.
# debhelper's substitution variables are left to dh.
debian_control_field(depends Package Depends)
string(REGEX REPLACE "\\\$\\{[^}]*\\}[ \t\n]*,?[ \t\n]*" "" depends "${depends}")
string(REGEX REPLACE "[ \t\n,]+$" "" depends "${depends}")
string(REGEX REPLACE "[ \t]*\n[ \t]*" " " CPACK_DEBIAN_PACKAGE_DEPENDS "${depends}")
# Qt's own translations for its texts in the desktop's language, and Qt's Wayland platform, so
# that the game runs natively in a Wayland session.
debian_control_field(recommends Package Recommends)
string(REGEX REPLACE "[ \t]*\n[ \t]*" " " CPACK_DEBIAN_PACKAGE_RECOMMENDS "${recommends}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
