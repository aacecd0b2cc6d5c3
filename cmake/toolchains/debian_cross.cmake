# SPDX-License-Identifier: MIT
# A cross build with one of Debian's cross compilers (g++-TRIPLET): static programs, run by
# qemu-user with the cross compiler's C library, so that the emulator needs no other libraries.
# The including file sets quorvane_cross_triplet, quorvane_cross_processor, quorvane_cross_emulator
# and quorvane_cross_multiarch (the folder of that architecture's libraries under /usr/lib).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${quorvane_cross_processor})
set(CMAKE_C_COMPILER ${quorvane_cross_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${quorvane_cross_triplet}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${quorvane_cross_multiarch})
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_CROSSCOMPILING_EMULATOR ${quorvane_cross_emulator} -L /usr/${quorvane_cross_triplet})
