# SPDX-License-Identifier: MIT
# Run by `cmake --install`: writes the menu entry with the launcher's full path under the
# prefix actually installed to, quoted as the Desktop Entry rules ask, and installs it.

# One Exec argument: quoted when it holds a reserved character, with the characters that stay
# special inside quotes escaped, and every backslash doubled again for the string value.
function(desktop_exec_argument result text)
  if(text MATCHES "[\n\r]")
    message(FATAL_ERROR "A desktop entry cannot start a program whose path holds a line break: ${text}")
  endif()
  string(REPLACE "%" "%%" text "${text}")
  if(text MATCHES "[ \t\"'\\\\><~|&;$*?#()`]")
    string(REPLACE "\\" "\\\\" text "${text}")
    string(REPLACE "\"" "\\\"" text "${text}")
    string(REPLACE "`" "\\`" text "${text}")
    string(REPLACE "$" "\\$" text "${text}")
    set(text "\"${text}\"")
  endif()
  string(REPLACE "\\" "\\\\" text "${text}")
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

include("${CMAKE_CURRENT_LIST_DIR}/installed_path.cmake")
installed_path(bindir "${QUORVANE_BINDIR}")
desktop_exec_argument(QUORVANE_DESKTOP_EXEC "${bindir}/quorvane-launch")
make_staging_folder(staging)
set(staged "${staging}/${QUORVANE_APP_ID}.desktop")
configure_file("${QUORVANE_ENTRY_TEMPLATE}" "${staged}" @ONLY)

installed_path(destination "${QUORVANE_APPLICATIONS_DIR}")
file(INSTALL DESTINATION "${destination}" TYPE FILE FILES "${staged}")
file(REMOVE_RECURSE "${staging}")
