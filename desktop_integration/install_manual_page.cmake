# SPDX-License-Identifier: MIT
# Run by `cmake --install`: writes quorvane(6) naming the sample data under the prefix actually
# installed to (a package build installs to its own prefix), and installs it compressed.

include("${CMAKE_CURRENT_LIST_DIR}/installed_path.cmake")
installed_path(sample_dir "${QUORVANE_SAMPLE_DIR}")
set(QUORVANE_SAMPLE_DATA_ROFF "${sample_dir}/countries.txt")
# Backslashes first, so that the escapes added next are not escaped again.
string(REPLACE "\\" "\\e" QUORVANE_SAMPLE_DATA_ROFF "${QUORVANE_SAMPLE_DATA_ROFF}")
string(REPLACE "\"" "\\(dq" QUORVANE_SAMPLE_DATA_ROFF "${QUORVANE_SAMPLE_DATA_ROFF}")
string(REPLACE "-" "\\-" QUORVANE_SAMPLE_DATA_ROFF "${QUORVANE_SAMPLE_DATA_ROFF}")

make_staging_folder(staged)
configure_file("${QUORVANE_MANUAL_TEMPLATE}" "${staged}/quorvane.6" @ONLY)
# -n leaves out the time stamp, so that a rebuild gives the same bytes.
execute_process(COMMAND gzip -9nc "${staged}/quorvane.6" OUTPUT_FILE "${staged}/quorvane.6.gz"
                RESULT_VARIABLE gzip_status)
if(NOT gzip_status EQUAL 0)
  message(FATAL_ERROR "Could not compress the manual page: ${gzip_status}")
endif()

installed_path(mandir "${QUORVANE_MANDIR}")
file(INSTALL DESTINATION "${mandir}/man6" TYPE FILE FILES "${staged}/quorvane.6.gz")
file(REMOVE_RECURSE "${staged}")
