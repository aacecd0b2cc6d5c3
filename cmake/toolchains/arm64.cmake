# SPDX-License-Identifier: MIT
# Cross build for Debian's arm64 (64-bit ARM).
set(quorvane_cross_triplet aarch64-linux-gnu)
set(quorvane_cross_processor aarch64)
set(quorvane_cross_emulator qemu-aarch64)
set(quorvane_cross_multiarch aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
