# cmake -DPROGRAM=... [-DEMULATOR=...] -P RunGolden.cmake
# Runs the golden-table check the build made, under the emulator when given.

if(NOT EXISTS ${PROGRAM})
  message(FATAL_ERROR "${PROGRAM} was not built")
endif()
if(EMULATOR)
  set(run ${EMULATOR} ${PROGRAM})
else()
  set(run ${PROGRAM})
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
