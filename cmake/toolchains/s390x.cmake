# SPDX-License-Identifier: MIT
# Cross build for Debian's s390x (IBM Z, big-endian).
set(quorvane_cross_triplet s390x-linux-gnu)
set(quorvane_cross_processor s390x)
set(quorvane_cross_emulator qemu-s390x)
set(quorvane_cross_multiarch s390x-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
