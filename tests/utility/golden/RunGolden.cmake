# cmake -DCOMPILER=... -DFLAGS=... -DSOURCES=... -DOUTPUT=... [-DEMULATOR=...] -P RunGolden.cmake
# Builds the golden-table check with the given compiler and runs it.

get_filename_component(output_dir ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${output_dir})

execute_process(
  COMMAND ${COMPILER} ${FLAGS} ${SOURCES} -o ${OUTPUT}
  RESULT_VARIABLE build_result
  OUTPUT_VARIABLE build_output
  ERROR_VARIABLE build_output)
if(NOT build_result EQUAL 0)
  message(FATAL_ERROR "Building the golden check failed:\n${build_output}")
endif()

if(EMULATOR)
  set(run ${EMULATOR} ${OUTPUT})
else()
  set(run ${OUTPUT})
endif()
execute_process(
  COMMAND ${run}
  RESULT_VARIABLE run_result
  OUTPUT_VARIABLE run_output
  ERROR_VARIABLE run_output)
message("${run_output}")
if(NOT run_result EQUAL 0)
  message(FATAL_ERROR "Golden results differ")
endif()
