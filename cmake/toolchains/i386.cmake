# SPDX-License-Identifier: MIT
# Cross build for Debian's i386 (32-bit x86, with x87's long double).
set(quorvane_cross_triplet i686-linux-gnu)
set(quorvane_cross_processor i686)
set(quorvane_cross_emulator qemu-i386)
set(quorvane_cross_multiarch i386-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
