# The global damage factors built for this machine and cross-built for
# aarch64 and run under qemu-user; the two must print the same. Only the
# header with the arithmetic is compiled, with the project's floating-point
# options (without -ffp-contract=off the aarch64 build fuses multiply-adds).

find_program(VELMOR_AARCH64_CXX aarch64-linux-gnu-g++)
find_program(VELMOR_QEMU_AARCH64 qemu-aarch64)
add_test(NAME damage_golden_aarch64
  COMMAND ${CMAKE_COMMAND}
    "-DHOST_COMPILER=${CMAKE_CXX_COMPILER}"
    "-DCROSS_COMPILER=${VELMOR_AARCH64_CXX}"
    "-DEMULATOR=${VELMOR_QEMU_AARCH64}"
    "-DFLAGS=-std=c++20;-O2;-ffp-contract=off;-fno-fast-math;-I${CMAKE_SOURCE_DIR}/src"
    "-DSOURCES=${CMAKE_CURRENT_LIST_DIR}/damage_golden_main.cpp"
    "-DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/damage_golden"
    -P ${CMAKE_SOURCE_DIR}/tests/simulation/golden/ComparePlatforms.cmake)
set_tests_properties(damage_golden_aarch64 PROPERTIES TIMEOUT 300)
if(NOT VELMOR_AARCH64_CXX OR NOT VELMOR_QEMU_AARCH64)
  # scripts/deps installs g++-aarch64-linux-gnu and qemu-user.
  set_tests_properties(damage_golden_aarch64 PROPERTIES DISABLED TRUE)
endif()
