# cmake -DHOST_COMPILER=... -DCROSS_COMPILER=... -DEMULATOR=... -DFLAGS=... -DSOURCES=... -DOUTPUT=... -P ComparePlatforms.cmake
# Builds one program for this machine and for another architecture, runs the
# second under the emulator and requires both to print exactly the same.

# Output lines become list elements; empty ones must keep their place.
cmake_policy(SET CMP0007 NEW)

get_filename_component(output_dir ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${output_dir})

function(build_and_run compiler extra_flags program emulator result_var)
  execute_process(
    COMMAND ${compiler} ${FLAGS} ${extra_flags} ${SOURCES} -o ${program}
    RESULT_VARIABLE build_result
    OUTPUT_VARIABLE build_output
    ERROR_VARIABLE build_output)
  if(NOT build_result EQUAL 0)
    message(FATAL_ERROR "Building ${program} failed:\n${build_output}")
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

build_and_run(${HOST_COMPILER} "" ${OUTPUT}_host "" host_output)
build_and_run(${CROSS_COMPILER} "-static" ${OUTPUT}_cross ${EMULATOR} cross_output)

if(host_output STREQUAL "")
  message(FATAL_ERROR "${OUTPUT}_host printed nothing")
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
