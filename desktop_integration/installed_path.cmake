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

# A fresh private folder for files written at install time, outside the build tree (an install
# run as root must leave nothing of root's in the builder's folder), in TMPDIR or /tmp. mktemp
# makes it exclusively, so that nothing already in the shared folder can stand in for it.
function(make_staging_folder result)
  execute_process(COMMAND mktemp -d -t quorvane-install.XXXXXXXX
                  OUTPUT_VARIABLE folder OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT IS_DIRECTORY "${folder}")
    message(FATAL_ERROR "Could not make a temporary folder for the install: ${status}")
  endif()
  set(${result} "${folder}" PARENT_SCOPE)
endfunction()
