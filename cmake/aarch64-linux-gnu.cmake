# Cross-build for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu; programs run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(ORVANE_ARM_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${ORVANE_ARM_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${ORVANE_ARM_TRIPLE}-g++)

# The cross toolchain's root, and Debian's multiarch folders for arm64 packages (libx11-dev:arm64) and
# architecture-independent headers (stb).
set(CMAKE_LIBRARY_ARCHITECTURE ${ORVANE_ARM_TRIPLE})
set(CMAKE_FIND_ROOT_PATH /usr/${ORVANE_ARM_TRIPLE} /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(ORVANE_QEMU_AARCH64 qemu-aarch64)
if(ORVANE_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ORVANE_QEMU_AARCH64} -L /usr/${ORVANE_ARM_TRIPLE})
endif()
