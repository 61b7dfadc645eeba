# The hook fills of the programs other than velmor.
#
# A lower layer reaches a higher one through a hook table that the higher
# one fills at start-up: each folder that fills tables has one installer,
# declared in its hook_fills.h, and the program's entry runs them all in layer
# order (InstallProgramHooks, src/main/program_hooks.cpp). A test program
# links only some folders, and must get the same fills as the program for
# those: velmor_hook_setup, which velmor_link_subsystems calls, writes its
# InstallLinkedHooks() (tests/support/linked_hooks.h), the calls of the
# program's sequence whose installers the linked folders declare, in the
# sequence's order. The program calls it first thing (the GoogleTest
# programs through tests/support/test_main.cpp).

set(VELMOR_HOOK_SEQUENCE ${CMAKE_SOURCE_DIR}/src/main/program_hooks.cpp)

# velmor_hook_setup(<target> <subsystem> ... [FOLDERS <source folder> ...])
# The subsystems are those the target links (their DEPENDS closure is
# taken); FOLDERS names source folders under src/ whose files the target
# compiles without their subsystem (the headless program's platform files).
function(velmor_hook_setup target)
  cmake_parse_arguments(ARG "" "" "FOLDERS" ${ARGN})
  set(targets "")
  foreach(name IN LISTS ARG_UNPARSED_ARGUMENTS)
    list(APPEND targets velmor_${name})
  endforeach()
  _velmor_closure(linked ${targets})
  set(folders "")
  foreach(subsystem IN LISTS linked)
    get_target_property(folder ${subsystem} SOURCE_DIR)
    list(APPEND folders ${folder})
  endforeach()
  foreach(folder IN LISTS ARG_FOLDERS)
    list(APPEND folders ${CMAKE_SOURCE_DIR}/src/${folder})
  endforeach()
  list(REMOVE_DUPLICATES folders)

  # The installer each linked folder declares, and the header it is in.
  set(installers "")
  set(depends ${VELMOR_HOOK_SEQUENCE})
  foreach(folder IN LISTS folders)
    set(header ${folder}/hook_fills.h)
    if(NOT EXISTS ${header})
      continue()
    endif()
    list(APPEND depends ${header})
    # Matched without the semicolon, which would split a CMake list.
    file(READ ${header} text)
    string(REGEX MATCHALL "\nvoid Install[A-Za-z0-9]+Hooks\\(\\)" declared "${text}")
    list(LENGTH declared count)
    if(NOT count EQUAL 1)
      message(FATAL_ERROR "${header} must declare one installer (void Install...Hooks();), not ${count}")
    endif()
    string(REGEX REPLACE "^\nvoid (Install[A-Za-z0-9]+Hooks)\\(\\)$" "\\1" installer "${declared}")
    # Included from its source root: src/ for the engine, app/ for the
    # application.
    if(folder MATCHES "^${CMAKE_SOURCE_DIR}/app/")
      file(RELATIVE_PATH include ${CMAKE_SOURCE_DIR}/app ${header})
    else()
      file(RELATIVE_PATH include ${CMAKE_SOURCE_DIR}/src ${header})
    endif()
    set(_header_of_${installer} ${include})
    file(RELATIVE_PATH _path_of_${installer} ${CMAKE_SOURCE_DIR} ${header})
    list(APPEND installers ${installer})
  endforeach()

  file(READ ${VELMOR_HOOK_SEQUENCE} text)
  string(REGEX MATCHALL "\n\tInstall[A-Za-z0-9]+Hooks\\(\\)" sequence "${text}")
  list(TRANSFORM sequence REPLACE "^\n\t(Install[A-Za-z0-9]+Hooks)\\(\\)$" "\\1")
  set(includes "")
  set(calls "")
  foreach(installer IN LISTS sequence)
    if(installer IN_LIST installers)
      string(APPEND includes "#include \"${_header_of_${installer}}\"\n")
      string(APPEND calls "\t${installer}();\n")
    endif()
  endforeach()
  foreach(installer IN LISTS installers)
    if(NOT installer IN_LIST sequence)
      message(FATAL_ERROR "${_path_of_${installer}} declares ${installer}, which the program's sequence "
        "(src/main/program_hooks.cpp) does not call")
    endif()
  endforeach()

  set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_linked_hooks.cpp)
  string(CONCAT content "// The program's hook fills for the folders ${target} links (cmake/VelmorHooks.cmake).\n\n"
    "#include \"support/linked_hooks.h\"\n\n${includes}\nvoid InstallLinkedHooks()\n{\n${calls}}\n")
  file(CONFIGURE OUTPUT ${source} CONTENT "${content}")
  target_sources(${target} PRIVATE ${source})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${depends})
endfunction()
