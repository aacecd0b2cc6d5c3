# SPDX-License-Identifier: MIT
# Cross build for Debian's armhf (32-bit ARM with hardware floating point).
set(quorvane_cross_triplet arm-linux-gnueabihf)
set(quorvane_cross_processor armv7l)
set(quorvane_cross_emulator qemu-arm)
set(quorvane_cross_multiarch arm-linux-gnueabihf)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
