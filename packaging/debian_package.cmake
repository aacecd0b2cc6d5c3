# SPDX-License-Identifier: MIT
# The Debian package, from the same install rules as `cmake --install` (which also install the
# licence as the package's copyright file); its name is the project's:
#   cmake --build BUILD && (cd BUILD && cpack -G DEB)
set(CPACK_PACKAGE_VENDOR "The Quorvane developers")
set(CPACK_PACKAGE_CONTACT "${QUORVANE_PACKAGE_CONTACT}")
# CPack would take three parts of the version; the program carries four.
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "economic simulation game in French")
set(CPACK_PACKAGE_DESCRIPTION
  "Two players hold economic capacity, counted in bits, in fifty countries
picked from five continent menus. A new game reads each country's figures
from a text file and spreads the players' holdings over the world at random;
each year is played in one of three production modes. The game speaks French.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/packages")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window font of the layout (the game falls back to another sans serif without it), and
# Qt's Wayland platform, so that the game runs natively in a Wayland session.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
