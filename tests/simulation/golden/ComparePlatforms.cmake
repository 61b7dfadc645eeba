# cmake -DHOST_PROGRAM=... -DCROSS_PROGRAM=... -DEMULATOR=... -P ComparePlatforms.cmake
# cmake -DHOST_COMPILER=... -DCROSS_COMPILER=... -DEMULATOR=... -DFLAGS=... -DSOURCES=... -DOUTPUT=... -P ComparePlatforms.cmake
# Runs one program for this machine and for another architecture, the second
# under the emulator, and requires both to print exactly the same. The
# programs are the ones the build made (velmor_golden_program), or, in the
# second form, are compiled here first, which every test run then pays for.

# Output lines become list elements; empty ones must keep their place.
cmake_policy(SET CMP0007 NEW)

if(NOT HOST_PROGRAM)
  set(HOST_PROGRAM ${OUTPUT}_host)
  set(CROSS_PROGRAM ${OUTPUT}_cross)
  get_filename_component(output_dir ${OUTPUT} DIRECTORY)
  file(MAKE_DIRECTORY ${output_dir})
  foreach(build IN ITEMS "${HOST_COMPILER}|${HOST_PROGRAM}|" "${CROSS_COMPILER}|${CROSS_PROGRAM}|-static")
    string(REPLACE "|" ";" build "${build}")
    list(GET build 0 compiler)
    list(GET build 1 program)
    list(GET build 2 extra_flags)
    execute_process(
      COMMAND ${compiler} ${FLAGS} ${extra_flags} ${SOURCES} -o ${program}
      RESULT_VARIABLE build_result
      OUTPUT_VARIABLE build_output
      ERROR_VARIABLE build_output)
    if(NOT build_result EQUAL 0)
      message(FATAL_ERROR "Building ${program} failed:\n${build_output}")
    endif()
  endforeach()
endif()
get_filename_component(output_dir ${HOST_PROGRAM} DIRECTORY)

function(run_program program emulator result_var)
  if(NOT EXISTS ${program})
    message(FATAL_ERROR "${program} was not built")
  endif()
  execute_process(
    COMMAND ${emulator} ${program}
    RESULT_VARIABLE run_result
    OUTPUT_VARIABLE run_output
    ERROR_VARIABLE run_errors)
  if(NOT run_result EQUAL 0)
    message(FATAL_ERROR "${program} failed (${run_result}):\n${run_errors}")
  endif()
  file(WRITE ${program}.txt "${run_output}")
  set(${result_var} "${run_output}" PARENT_SCOPE)
endfunction()

run_program(${HOST_PROGRAM} "" host_output)
run_program(${CROSS_PROGRAM} ${EMULATOR} cross_output)

if(host_output STREQUAL "")
  message(FATAL_ERROR "${HOST_PROGRAM} printed nothing")
endif()
if(NOT host_output STREQUAL cross_output)
  string(REPLACE "\n" ";" host_lines "${host_output}")
  string(REPLACE "\n" ";" cross_lines "${cross_output}")
  list(LENGTH host_lines host_count)
  list(LENGTH cross_lines cross_count)
  set(differing 0)
  set(first "")
  math(EXPR last "${host_count} - 1")
  foreach(i RANGE ${last})
    list(GET host_lines ${i} host_line)
    if(i LESS cross_count)
      list(GET cross_lines ${i} cross_line)
    else()
      set(cross_line "(missing)")
    endif()
    if(NOT host_line STREQUAL cross_line)
      math(EXPR differing "${differing} + 1")
      if(first STREQUAL "")
        math(EXPR number "${i} + 1")
        set(first "line ${number}:\n  host:  ${host_line}\n  cross: ${cross_line}")
      endif()
    endif()
  endforeach()
  message(FATAL_ERROR "The two builds differ in ${differing} of ${host_count} lines (${cross_count} from the cross build); "
    "first ${first}\nBoth outputs are in ${output_dir}")
endif()
string(REGEX MATCHALL "\n" newlines "${host_output}")
list(LENGTH newlines line_count)
message("${line_count} results are the same on both machines")
