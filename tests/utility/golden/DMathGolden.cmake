# The deterministic-math golden table, checked outside the test executable:
# built by the host compiler at -O0 and -O2, and cross-built for aarch64 and
# run under qemu-user. The sources need nothing but the C++ library, so the
# cross build has no dependency to satisfy. Every build uses the project's
# floating-point options; without -ffp-contract=off the aarch64 build fuses
# multiply-adds and the table no longer matches. The programs are built with
# the rest of the build; the tests run them.

set(_golden_sources
  ${CMAKE_CURRENT_SOURCE_DIR}/golden/golden_main.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/dmath_golden.cpp
  ${CMAKE_SOURCE_DIR}/src/utility/dmath.cpp)
set(_golden_flags -std=c++20 -ffp-contract=off -fno-fast-math -I${CMAKE_SOURCE_DIR}/src)
set(_golden_script ${CMAKE_CURRENT_SOURCE_DIR}/golden/RunGolden.cmake)
set(_golden_dir ${CMAKE_CURRENT_BINARY_DIR}/golden)

foreach(level O0 O2)
  velmor_golden_program(dmath_golden_${level}_program
    OUTPUT ${_golden_dir}/golden_${level}
    COMPILER ${CMAKE_CXX_COMPILER}
    FLAGS ${_golden_flags} -${level}
    SOURCES ${_golden_sources})
  add_test(NAME dmath_golden_${level}
    COMMAND ${CMAKE_COMMAND} "-DPROGRAM=${_golden_dir}/golden_${level}" -P ${_golden_script})
  velmor_test_inputs(dmath_golden_${level} ${_golden_dir}/golden_${level})
endforeach()

find_program(VELMOR_AARCH64_CXX aarch64-linux-gnu-g++)
find_program(VELMOR_QEMU_AARCH64 qemu-aarch64)
add_test(NAME dmath_golden_aarch64
  COMMAND ${CMAKE_COMMAND}
    "-DPROGRAM=${_golden_dir}/golden_aarch64"
    "-DEMULATOR=${VELMOR_QEMU_AARCH64}"
    -P ${_golden_script})
velmor_test_inputs(dmath_golden_aarch64 ${_golden_dir}/golden_aarch64)
set_tests_properties(dmath_golden_O0 dmath_golden_O2 dmath_golden_aarch64 PROPERTIES TIMEOUT 300)
if(VELMOR_AARCH64_CXX AND VELMOR_QEMU_AARCH64)
  velmor_golden_program(dmath_golden_aarch64_program
    OUTPUT ${_golden_dir}/golden_aarch64
    COMPILER ${VELMOR_AARCH64_CXX}
    FLAGS ${_golden_flags} -O2
    SOURCES ${_golden_sources}
    LINK_FLAGS -static)
else()
  # scripts/deps installs g++-aarch64-linux-gnu and qemu-user.
  message(STATUS "aarch64 cross compiler or qemu-user missing: dmath_golden_aarch64 is disabled")
  set_tests_properties(dmath_golden_aarch64 PROPERTIES DISABLED TRUE)
endif()
