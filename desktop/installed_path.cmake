# SPDX-License-Identifier: MIT
# For the install-time scripts: where an install folder setting points under the prefix that
# `cmake --install` actually installs to.
function(installed_path result folder)
  if(IS_ABSOLUTE "${folder}")
    set(${result} "${folder}" PARENT_SCOPE)
  else()
    set(${result} "${CMAKE_INSTALL_PREFIX}/${folder}" PARENT_SCOPE)
  endif()
endfunction()
