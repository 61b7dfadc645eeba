# Writes imported_files.txt in the build folder once the whole configuration
# has been read: each file that a CMake package found by the configuration
# refuses to load without (the files its targets name, which the package's
# own code checks: glslang's names its validator program), after the
# target's name and a tab. scripts/check_packages reads the list.
#
# The package's code lists the targets to check and their files in
# variables that it reads and then unsets; a watch on the list records them
# as they are read, in whichever folder the package is found. (Packages made
# by CMake before 3.24 use the older upper-case names.)

function(_velmor_record_import_checks variable access value)
  if(NOT access STREQUAL "READ_ACCESS")
    return()
  endif()
  if(variable STREQUAL "_IMPORT_CHECK_TARGETS")
    set(prefix _IMPORT_CHECK_FILES_FOR_)
  else()
    set(prefix _cmake_import_check_files_for_)
  endif()
  foreach(target IN LISTS value)
    foreach(file IN LISTS ${prefix}${target})
      set_property(GLOBAL APPEND PROPERTY VELMOR_IMPORTED_FILES "${target}\t${file}")
    endforeach()
  endforeach()
endfunction()
variable_watch(_cmake_import_check_targets _velmor_record_import_checks)
variable_watch(_IMPORT_CHECK_TARGETS _velmor_record_import_checks)

function(_velmor_write_imported_files)
  get_property(lines GLOBAL PROPERTY VELMOR_IMPORTED_FILES)
  list(REMOVE_DUPLICATES lines)
  list(SORT lines)
  list(JOIN lines "\n" text)
  file(WRITE "${CMAKE_BINARY_DIR}/imported_files.txt" "${text}\n")
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _velmor_write_imported_files)
