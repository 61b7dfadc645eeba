# What scripts/check_links reads of the build: every subsystem's objects,
# its DEPENDS and the files of the outside libraries it names, and the
# subsystems each test program links. The script resolves each subsystem's
# undefined symbols against its own objects, the closure of its DEPENDS and
# those libraries, as a link of that closure alone would, so that a call
# into a higher layer fails CTest's link_check the way an include of one
# fails layer_check. Every program links more than that closure (a filler of
# a hook table, a registration from a static initialiser), so no program's
# link shows such a call by failing.

# velmor_link_check()
# Writes the manifest (link_check/manifest.txt in the build folder) once
# every subsystem and test program is defined, and registers link_check.
function(velmor_link_check)
  get_property(subsystems GLOBAL PROPERTY VELMOR_ALL_SUBSYSTEMS)
  set(lines "")
  set(inputs "")
  # The device libraries' stand-ins are checked too: each links its own
  # outside libraries and nothing of ours.
  foreach(library tonary dispatch)
    if(TARGET ${library})
      list(APPEND subsystems ${library})
    endif()
  endforeach()
  foreach(target IN LISTS subsystems)
    get_target_property(folder ${target} SOURCE_DIR)
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${folder})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "OBJECT_LIBRARY")
      set(objects "$<TARGET_OBJECTS:${target}>")
    else()
      set(objects "$<TARGET_FILE:${target}>")
    endif()
    # Our own libraries among its LIBRARIES (the device libraries'
    # stand-ins) are checked on their own, and count as DEPENDS.
    get_property(depends TARGET ${target} PROPERTY VELMOR_DEPENDS)
    get_property(ours TARGET ${target} PROPERTY VELMOR_LIBRARY_TARGETS)
    list(APPEND depends ${ours})
    list(REMOVE_DUPLICATES depends)
    get_property(files TARGET ${target} PROPERTY VELMOR_LIBRARY_FILES)
    string(REPLACE ";" "|" depends "${depends}")
    string(REPLACE ";" "|" files "${files}")
    list(APPEND lines "subsystem\t${target}\t${folder}\t$<JOIN:${objects},|>\t${depends}\t${files}")
    list(APPEND inputs ${objects})
  endforeach()
  get_property(tests GLOBAL PROPERTY VELMOR_TEST_PROGRAMS)
  foreach(target IN LISTS tests)
    get_property(linked TARGET ${target} PROPERTY VELMOR_SUBSYSTEMS)
    string(REPLACE ";" "|" linked "${linked}")
    list(APPEND lines "test\t${target}\t${linked}")
  endforeach()
  # The libraries the compiler driver adds to every program: what it passes
  # the linker for a program with the build's link options.
  get_property(link_options DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY LINK_OPTIONS)
  string(REPLACE ";" "|" link_options "${link_options}")
  list(APPEND lines "driver\t${CMAKE_CXX_COMPILER}\t${link_options}")
  string(JOIN "\n" content ${lines})
  set(manifest ${CMAKE_BINARY_DIR}/link_check/manifest.txt)
  file(GENERATE OUTPUT ${manifest} CONTENT "${content}\n")

  add_test(NAME link_check COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/check_links ${manifest})
  # The check finds calls planted in the build's objects and test programs
  # planted in the manifest, and holds its list to its ceiling.
  set(rules ${CMAKE_SOURCE_DIR}/tests/build/check_links_test.py)
  add_test(NAME link_check_rules COMMAND ${Python3_EXECUTABLE} ${rules} ${manifest})
  set_tests_properties(link_check link_check_rules PROPERTIES TIMEOUT 300)
  foreach(test link_check link_check_rules)
    velmor_test_inputs(${test} ${CMAKE_SOURCE_DIR}/scripts/check_links ${CMAKE_SOURCE_DIR}/scripts/check_layers
      ${CMAKE_SOURCE_DIR}/scripts/link_exceptions.txt ${manifest} ${inputs})
  endforeach()
  velmor_test_inputs(link_check_rules ${rules})
endfunction()
