# Helpers that keep every subsystem an OBJECT library.
#
# Subsystems register console variables, commands, classes and natives from
# static initialisers. A static archive would let the linker drop any object
# file nobody references by symbol, and with it those registrations, so each
# subsystem is an OBJECT library and every executable links the objects of all
# the subsystems it needs, directly. CMake does not pass an object library's
# objects on through another object library, so the helpers below walk the
# dependency lists themselves.

# The C++ standard library headers that most engine files include, compiled
# once (VELMOR_STD_PCH). The release configurations compile one file per
# compile, so that a file missing one of the project's includes fails; in
# C++20 <memory>, <atomic> and <functional> alone cost a file more than a
# CPU-second to parse, and the standard headers are six sevenths of a
# typical engine file's lines after preprocessing. The test configuration's
# unity batches reuse it too. Only standard headers are in it: a missing
# project include still fails the build; a missing standard include may
# then compile here and fail with another library.
set(VELMOR_STD_PCH_HEADERS <algorithm> <array> <atomic> <cctype> <cfloat> <climits> <cmath> <cstdarg> <cstddef>
  <cstdint> <cstdio> <cstdlib> <cstring> <functional> <map> <memory> <mutex> <new> <optional> <string>
  <type_traits> <unordered_map> <utility> <vector>)

# Creates the precompiled header that velmor_use_std_pch's targets reuse.
function(velmor_std_pch)
  if(NOT VELMOR_STD_PCH)
    return()
  endif()
  set(source ${CMAKE_BINARY_DIR}/generated/std_pch.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// The object of the precompiled standard headers (cmake/VelmorTargets.cmake).\n")
  add_library(velmor_std_pch OBJECT ${source})
  target_compile_options(velmor_std_pch PRIVATE ${VELMOR_WARNINGS})
  target_precompile_headers(velmor_std_pch PRIVATE ${VELMOR_STD_PCH_HEADERS})
endfunction()

# velmor_use_std_pch(<target>)
# The target's files reuse the precompiled standard headers. A header made
# with other flags than the file's would be skipped in silence and the
# saving lost; -Winvalid-pch says so.
# The header is C++ only: a target that also compiles C files (volk's
# loader in the Vulkan folder) would need a C header from the same target,
# and compiles without it.
function(velmor_use_std_pch target)
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.c$")
  if(VELMOR_STD_PCH AND NOT sources)
    target_precompile_headers(${target} REUSE_FROM velmor_std_pch)
    target_compile_options(${target} PRIVATE -Winvalid-pch)
  endif()
endfunction()

# velmor_subsystem(<name> SOURCES ... [DEPENDS <subsystem> ...] [LIBRARIES ...])
# Creates target velmor_<name>. DEPENDS names other subsystems (without the
# prefix); LIBRARIES are outside libraries (imported targets or -l names).
function(velmor_subsystem name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;LIBRARIES" ${ARGN})
  set(target velmor_${name})
  if(NOT ARG_SOURCES)
    # A folder whose first code has not landed yet.
    return()
  endif()
  if(VELMOR_CROSS_CHECKS)
    # Archives, so that the cross-check program takes only the objects it
    # reaches and not the code of outside libraries it never calls
    # (cmake/VelmorCross.cmake).
    add_library(${target} STATIC ${ARG_SOURCES})
  else()
    add_library(${target} OBJECT ${ARG_SOURCES})
  endif()
  target_compile_options(${target} PRIVATE ${VELMOR_WARNINGS})
  # The test configuration's headless program links every folder whole and
  # lets the linker drop the functions it never reaches, with their calls
  # into the folders it leaves out (cmake/VelmorHeadless.cmake).
  if(VELMOR_TESTS)
    target_compile_options(${target} PRIVATE -ffunction-sections -fdata-sections)
  endif()
  velmor_unity(${target})
  velmor_use_std_pch(${target})
  set(deps "")
  foreach(dep IN LISTS ARG_DEPENDS)
    list(APPEND deps velmor_${dep})
  endforeach()
  # Subsystems are not linked to one another here: CMake passes no object
  # library's objects on through another, and the object runtime's pair
  # (objects and scripting_vm) depend on each other, a round CMake refuses
  # between object libraries. Every subsystem folder is on the include path
  # (top-level CMakeLists), velmor_link_subsystems gathers the objects, and
  # the link check holds each subsystem to the closure of its DEPENDS
  # (cmake/VelmorLinkCheck.cmake).
  if(ARG_LIBRARIES)
    target_link_libraries(${target} PUBLIC ${ARG_LIBRARIES})
  endif()
  # An object library among the outside ones (a layer of ours under
  # platform-shims/) is not passed on to the programs that link this
  # subsystem: its objects travel with the subsystems' own.
  foreach(lib IN LISTS ARG_LIBRARIES)
    if(TARGET ${lib})
      get_target_property(type ${lib} TYPE)
      if(type STREQUAL "OBJECT_LIBRARY")
        list(APPEND deps ${lib})
      endif()
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY VELMOR_DEPENDS "${deps}")
  set_property(GLOBAL APPEND PROPERTY VELMOR_ALL_SUBSYSTEMS ${target})
  velmor_library_files(${target})
endfunction()

# velmor_library_files(<target>)
# Records the files of the outside libraries a library of ours links
# (VELMOR_LIBRARY_FILES) and the libraries of ours among them
# (VELMOR_LIBRARY_TARGETS), for the link check (cmake/VelmorLinkCheck.cmake).
# Called where the library is defined, since an imported target is seen only
# in the folder that found it and the folders below: an imported library
# gives its file (the imported target itself is unknown where the manifest
# is written), a full path stays as it is, a bare name becomes -l<name>,
# and flags (-pthread) add nothing the C library does not define.
function(velmor_library_files target)
  set(files "")
  set(ours "")
  set(seen "")
  get_target_property(pending ${target} INTERFACE_LINK_LIBRARIES)
  if(NOT pending)
    set(pending "")
  endif()
  while(pending)
    list(POP_FRONT pending item)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
    if(item STREQUAL "" OR item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    if(TARGET ${item})
      get_target_property(imported ${item} IMPORTED)
      get_target_property(type ${item} TYPE)
      if(NOT imported)
        list(APPEND ours ${item})
        continue()
      endif()
      if(NOT type STREQUAL "INTERFACE_LIBRARY")
        # The file as CMake picks it for this configuration: the
        # configuration's own, else the plain one, else the first listed.
        string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
        get_target_property(configs ${item} IMPORTED_CONFIGURATIONS)
        set(location "")
        foreach(property IMPORTED_LOCATION_${config} IMPORTED_LOCATION)
          get_target_property(location ${item} ${property})
          if(location)
            break()
          endif()
        endforeach()
        if(NOT location AND configs)
          list(GET configs 0 first)
          get_target_property(location ${item} IMPORTED_LOCATION_${first})
        endif()
        if(location)
          list(APPEND files ${location})
        endif()
      endif()
      get_target_property(links ${item} INTERFACE_LINK_LIBRARIES)
      if(links)
        list(APPEND pending ${links})
      endif()
    elseif(IS_ABSOLUTE "${item}" OR item MATCHES "^-l")
      list(APPEND files "${item}")
    elseif(NOT item MATCHES "^-")
      list(APPEND files "-l${item}")
    endif()
  endwhile()
  set_property(TARGET ${target} PROPERTY VELMOR_LIBRARY_FILES "${files}")
  set_property(TARGET ${target} PROPERTY VELMOR_LIBRARY_TARGETS "${ours}")
endfunction()

# Unity builds compile a folder's files in batches, so the headers every file
# includes are parsed once per batch instead of once per file; that is most of
# the compile time of the test configuration, which CI pays on two cores.
# Static initialisers stay in their objects, so registrations are kept.
# Test programs are batched too, in larger batches (VELMOR_UNITY_TEST_BATCH,
# 32: most programs are one batch). Measured with -ftime-report, a test batch
# spends two fifths of its time parsing headers and a quarter more on the
# templates every test file instantiates alike; an engine batch of the
# sanitized configuration spends half its time parsing, which is why engine
# batches hold 16 files rather than 8. They grow no further: a batch's
# memory grows with its files, and a few very long compiles would leave one of
# CI's two cores idle at the end of the build.
# velmor_unity(<target> [<files per batch>])
function(velmor_unity target)
  if(VELMOR_UNITY)
    set(batch ${VELMOR_UNITY_BATCH})
    if(ARGC GREATER 1)
      set(batch ${ARGV1})
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
      UNITY_BUILD_BATCH_SIZE ${batch})
  endif()
endfunction()

# velmor_compile_alone(<source> ...)
# Keeps the named files of the calling folder out of the unity batches: a
# file that defines macros other files must not see, or that includes a
# header meant to be read once per file. Files with their own compile options
# are kept out by CMake already.
function(velmor_compile_alone)
  foreach(source IN LISTS ARGN)
    get_filename_component(source ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

# Collects a subsystem target and everything it depends on, transitively.
function(_velmor_closure out)
  set(result "")
  set(pending ${ARGN})
  while(pending)
    list(POP_FRONT pending item)
    if(TARGET ${item} AND NOT item IN_LIST result)
      list(APPEND result ${item})
      get_property(deps TARGET ${item} PROPERTY VELMOR_DEPENDS)
      list(APPEND pending ${deps})
    endif()
  endwhile()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# velmor_link_subsystems(<executable> [PROGRAM_HOOKS] <subsystem> ...)
# Links the objects of the named subsystems and of all they depend on, and
# gives the program the hook fills of those folders (velmor_hook_setup). A
# program that compiles the program's own sequence of fills
# (src/main/program_hooks.cpp) says PROGRAM_HOOKS and gets no other.
function(velmor_link_subsystems target)
  cmake_parse_arguments(ARG "PROGRAM_HOOKS" "" "" ${ARGN})
  set(targets "")
  foreach(name IN LISTS ARG_UNPARSED_ARGUMENTS)
    list(APPEND targets velmor_${name})
  endforeach()
  _velmor_closure(all ${targets})
  foreach(lib IN LISTS all)
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:${lib}>)
    target_link_libraries(${target} PRIVATE ${lib})
  endforeach()
  if(NOT ARG_PROGRAM_HOOKS)
    velmor_hook_setup(${target} ${ARG_UNPARSED_ARGUMENTS})
  endif()
endfunction()

# Compile options and definitions every test program shares; the
# precompiled header is valid only for files compiled exactly like it.
function(_velmor_test_flags target)
  # Test code is macro-heavy and gains nothing from optimisation; compiling it
  # at -O0 halves the time of the test build, which CI pays on two cores.
  # Line tables (-g1) are enough to place a failure in test code and cost a
  # fifth less to compile than full debug information.
  target_compile_options(${target} PRIVATE ${VELMOR_WARNINGS} $<$<CONFIG:Debug>:-O0 -g1>)
  # The sanitizers watch the engine; the test code that drives it is compiled
  # without their instrumentation, which made up three quarters of its compile
  # time. The program still links the sanitizer runtimes, so every report from
  # engine code (and every leak) ends the test as before.
  if(VELMOR_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=all)
  endif()
  # A unity batch includes the test files as headers would be, and GCC then
  # warns about every test case derived from a fixture in an anonymous
  # namespace, which is how test files keep their fixtures to themselves.
  if(VELMOR_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  # SDL's flags define _REENTRANT in the programs that link the platform
  # layer; defining it everywhere keeps the one precompiled header valid for
  # all of them (glibc gives it no meaning of its own).
  target_compile_definitions(${target} PRIVATE
    VELMOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VELMOR_FREEDOOM_DIR="${VELMOR_FREEDOOM_DIR}"
    _REENTRANT)
endfunction()

# The precompiled GoogleTest header the test programs reuse. GoogleMock stays
# out of it: one test file uses it, and every other test unit paid for
# loading it with the rest (a header of 114 MB instead of 86, about 0.7
# CPU-seconds more per unit).
function(velmor_test_pch)
  if(NOT VELMOR_TEST_PCH)
    return()
  endif()
  add_library(velmor_test_pch OBJECT ${CMAKE_SOURCE_DIR}/tests/support/precompiled.cpp)
  target_link_libraries(velmor_test_pch PRIVATE velmor_test_support GTest::gtest GTest::gmock)
  _velmor_test_flags(velmor_test_pch)
  # A header that no longer matches the flags would be skipped in silence and
  # the saving lost; say so instead.
  target_compile_options(velmor_test_pch PUBLIC -Winvalid-pch)
  target_precompile_headers(velmor_test_pch PRIVATE <gtest/gtest.h>)
endfunction()

# velmor_test(<subsystem> SOURCES ... [SUBSYSTEMS ...] [LIBRARIES ...]
#             [UNITY_BATCH <files>] [SHARDS <count>] [COST <seconds>])
# One GoogleTest executable per subsystem folder under tests/, linked with the
# named subsystems (default: the one it is named after) and tests/support;
# its main fills the hook tables of the folders it links before the tests run.
# UNITY_BATCH overrides the test batch size for a folder whose files cannot
# share a batch yet. SHARDS runs a long program as that many CTest entries,
# each a share of its cases (GoogleTest's own sharding: every case runs once
# in exactly one share), so two cores are busy until the end. COST is the
# program's run time in seconds on a quiet machine: CTest starts the costly
# programs first when it has no times of its own yet (a fresh CI clone).
function(velmor_test name)
  cmake_parse_arguments(ARG "" "UNITY_BATCH;SHARDS;COST" "SOURCES;SUBSYSTEMS;LIBRARIES" ${ARGN})
  set(target test_${name})
  if(NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${target} ${ARG_SOURCES})
  set(subsystems ${ARG_SUBSYSTEMS})
  if(NOT subsystems)
    set(subsystems ${name})
  endif()
  if(NOT ARG_SOURCES)
    return()
  endif()
  velmor_link_subsystems(${target} ${subsystems})
  # The link check holds what a test program links against its layer.
  set_property(TARGET ${target} PROPERTY VELMOR_SUBSYSTEMS ${subsystems})
  set_property(GLOBAL APPEND PROPERTY VELMOR_TEST_PROGRAMS ${target})
  target_link_libraries(${target} PRIVATE velmor_test_support velmor_test_main GTest::gtest GTest::gmock ${ARG_LIBRARIES})
  _velmor_test_flags(${target})
  if(ARG_UNITY_BATCH)
    velmor_unity(${target} ${ARG_UNITY_BATCH})
  else()
    velmor_unity(${target} ${VELMOR_UNITY_TEST_BATCH})
  endif()
  # Parsing GoogleTest's headers was three fifths of the cost of a typical
  # test file; every test program reuses one precompiled copy.
  if(VELMOR_TEST_PCH)
    target_precompile_headers(${target} REUSE_FROM velmor_test_pch)
  endif()
  # One CTest entry per test program: starting a sanitized program that links
  # the engine costs a fraction of a second, which one process per test case
  # would pay over a thousand times on the two-core CI machine. The program's
  # own output names every failing case.
  if(NOT ARG_SHARDS OR ARG_SHARDS LESS 2)
    add_test(NAME ${target} COMMAND ${target} --gtest_brief=1)
    set_tests_properties(${target} PROPERTIES TIMEOUT 900)
    if(ARG_COST)
      set_tests_properties(${target} PROPERTIES COST ${ARG_COST})
    endif()
    return()
  endif()
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(shard RANGE ${last})
    set(test ${target}_${shard})
    add_test(NAME ${test} COMMAND ${target} --gtest_brief=1)
    set_tests_properties(${test} PROPERTIES TIMEOUT 900
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard}")
    if(ARG_COST)
      math(EXPR cost "${ARG_COST} / ${ARG_SHARDS}")
      set_tests_properties(${test} PROPERTIES COST ${cost})
    endif()
  endforeach()
endfunction()

# velmor_test_inputs(<test> <file or folder> ...)
# Names the programs a script-driven CTest entry runs and the files or source
# folders it reads beyond its command line. scripts/test keeps the entry's
# earlier pass while these are unchanged; an entry that names nothing is run
# again whenever any tracked file or any program of the build changes, which
# made touching one test file rerun every script. CTest itself refuses to
# start the entry while one of them is missing.
function(velmor_test_inputs test)
  set_property(TEST ${test} APPEND PROPERTY REQUIRED_FILES ${ARGN})
endfunction()

# velmor_golden_program(<target> OUTPUT <program> COMPILER <c++> FLAGS ... SOURCES ... [LINK_FLAGS ...])
# Builds a stand-alone check program with a compiler of its own (the host's
# at a chosen optimisation level, or a cross compiler) and only the given
# flags, outside the sanitized configuration, as part of the build. The
# tests then only run it: compiling these programs in the test itself cost
# every test run about a minute of CPU time whether anything had changed or
# not. Each source is its own step with its compiler's dependency list, so a
# change to a header the program reads rebuilds it.
function(velmor_golden_program target)
  cmake_parse_arguments(ARG "" "OUTPUT;COMPILER" "FLAGS;SOURCES;LINK_FLAGS" ${ARGN})
  get_filename_component(program_name ${ARG_OUTPUT} NAME)
  set(object_dir ${ARG_OUTPUT}.objects)
  set(objects "")
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(source_name ${source} NAME_WE)
    set(object ${object_dir}/${source_name}.o)
    add_custom_command(OUTPUT ${object}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${object_dir}
      COMMAND ${ARG_COMPILER} ${ARG_FLAGS} -MD -MF ${object}.d -MT ${object} -c ${source} -o ${object}
      DEPENDS ${source}
      DEPFILE ${object}.d
      COMMENT "Compiling ${source_name} for ${program_name}"
      VERBATIM)
    list(APPEND objects ${object})
  endforeach()
  add_custom_command(OUTPUT ${ARG_OUTPUT}
    COMMAND ${ARG_COMPILER} ${ARG_FLAGS} ${objects} ${ARG_LINK_FLAGS} -o ${ARG_OUTPUT}
    DEPENDS ${objects}
    COMMENT "Linking ${program_name}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${ARG_OUTPUT})
endfunction()
