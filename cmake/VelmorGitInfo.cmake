# Writes the revision texts of the build (git description, full hash, commit
# time) into a header. Run in script mode on every build:
#   cmake -DSOURCE_DIR=<repo> -DOUTPUT=<header> -DFALLBACK_TAG=<version> [-DFIXED_REVISION=ON]
#         -P VelmorGitInfo.cmake
# Without a repository, or without a tag, the texts keep their usual shapes so
# that nothing downstream (window titles, savegames, the version command) has
# to handle a missing revision: the project version stands in for the tag.
# FIXED_REVISION gives those texts whatever the repository holds: the test
# configuration uses it, since a revision compiled into every program made
# each commit relink them all and made their earlier test results useless.

set(_hash "0000000000000000000000000000000000000000")
set(_time "1970-01-01 00:00:00 +0000")
set(_count "0")

find_package(Git QUIET)
if(GIT_FOUND AND NOT FIXED_REVISION)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse HEAD
    WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE _rc OUTPUT_VARIABLE _out
    ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(_rc EQUAL 0 AND _out MATCHES "^[0-9a-f]+$")
    set(_hash ${_out})
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ci
      WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE _rc OUTPUT_VARIABLE _out
      ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(_rc EQUAL 0 AND _out MATCHES "^[0-9]+-[0-9]+-[0-9]+ [0-9]+:[0-9]+:[0-9]+ [+-][0-9]+$")
      set(_time ${_out})
    endif()
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-list --count HEAD
      WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE _rc OUTPUT_VARIABLE _out
      ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(_rc EQUAL 0 AND _out MATCHES "^[0-9]+$")
      set(_count ${_out})
    endif()
  endif()
  execute_process(COMMAND ${GIT_EXECUTABLE} describe --long --tags --abbrev=9
    WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE _rc OUTPUT_VARIABLE _describe
    ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()

if(NOT _rc EQUAL 0 OR NOT _describe MATCHES "-[0-9]+-g[0-9a-f]+$")
  string(SUBSTRING ${_hash} 0 9 _short)
  set(_describe "${FALLBACK_TAG}-${_count}-g${_short}")
endif()

set(_content "#pragma once\n// Generated on every build by cmake/VelmorGitInfo.cmake.\n#define VELMOR_GIT_DESCRIPTION \"${_describe}\"\n#define VELMOR_GIT_HASH \"${_hash}\"\n#define VELMOR_GIT_TIME \"${_time}\"\n")
# Rewritten only when the revision changed, so an unchanged tree rebuilds nothing.
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} _old)
else()
  set(_old "")
endif()
if(NOT _old STREQUAL _content)
  file(WRITE ${OUTPUT} "${_content}")
endif()
