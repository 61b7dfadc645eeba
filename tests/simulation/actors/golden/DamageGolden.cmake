# The global damage factors built for this machine and cross-built for
# aarch64 with the build, and run under qemu-user by the test; the two must
# print the same. Only the header with the arithmetic is compiled, with the
# project's floating-point options (without -ffp-contract=off the aarch64
# build fuses multiply-adds). Compiled inside the test, the two programs cost
# every test run about ten CPU-seconds.

find_program(VELMOR_AARCH64_CXX aarch64-linux-gnu-g++)
find_program(VELMOR_QEMU_AARCH64 qemu-aarch64)
set(_damage_golden ${CMAKE_CURRENT_BINARY_DIR}/damage_golden)
add_test(NAME damage_golden_aarch64
  COMMAND ${CMAKE_COMMAND}
    "-DHOST_PROGRAM=${_damage_golden}_host"
    "-DCROSS_PROGRAM=${_damage_golden}_cross"
    "-DEMULATOR=${VELMOR_QEMU_AARCH64}"
    -P ${CMAKE_SOURCE_DIR}/tests/simulation/golden/ComparePlatforms.cmake)
set_tests_properties(damage_golden_aarch64 PROPERTIES TIMEOUT 300)
velmor_test_inputs(damage_golden_aarch64 ${_damage_golden}_host ${_damage_golden}_cross)
if(VELMOR_AARCH64_CXX AND VELMOR_QEMU_AARCH64)
  set(_damage_golden_flags -std=c++20 -O2 -ffp-contract=off -fno-fast-math -I${CMAKE_SOURCE_DIR}/src)
  set(_damage_golden_sources ${CMAKE_CURRENT_LIST_DIR}/damage_golden_main.cpp)
  velmor_golden_program(damage_golden_host_program OUTPUT ${_damage_golden}_host COMPILER ${CMAKE_CXX_COMPILER}
    FLAGS ${_damage_golden_flags} SOURCES ${_damage_golden_sources})
  velmor_golden_program(damage_golden_cross_program OUTPUT ${_damage_golden}_cross COMPILER ${VELMOR_AARCH64_CXX}
    FLAGS ${_damage_golden_flags} SOURCES ${_damage_golden_sources} LINK_FLAGS -static)
else()
  # scripts/deps installs g++-aarch64-linux-gnu and qemu-user.
  message(STATUS "aarch64 cross compiler or qemu-user missing: damage_golden_aarch64 is disabled")
  set_tests_properties(damage_golden_aarch64 PROPERTIES DISABLED TRUE)
endif()
