# The headless engine program of the demo checks (tests/cross): the engine
# without SDL and without the renderer back ends, whose outside libraries
# are replaced by stand-ins that stop the program, naming themselves, should
# it ever reach one (tests/cross/library_stand_ins.cpp). scripts/demo_cross_check
# builds it for aarch64 (cmake/VelmorCross.cmake), and the test
# configuration for this machine, where a CTest entry plays the route demo
# with it: a start-up road that reaches a library the headless program
# leaves out fails the tests, not only the aarch64 check.

# Folders whose outside libraries (SDL, Vulkan) have no aarch64 build here,
# or which build only on those; the headless program has none of them.
set(VELMOR_HEADLESS_LEFT_OUT src/platform src/render/vulkan src/render/opengl src/render/backends src/widgets
  app/shared app/shared/plist app/launcher app/launcher/screens app/launcher/ui app/controls app/multiplayer
  platform-shims/runloop platform-shims/notifications platform-shims/defaults platform-shims/settings
  platform-shims/foundation platform-shims/views platform-shims/presenters)

# velmor_headless_probe(<target>)
# The program of tests/game/state_probe.cpp (the state hash at every 35th
# tic, commands at a level time) over every engine folder but those left
# out and the program's entry folder. The platform files that need no SDL
# and the start-up windows are compiled in, tests/cross/headless_platform.cpp
# stands in for the rest. Every engine folder is linked whole: the engine
# registers its console commands, natives and classes from static
# initialisers, which an archive member nothing names would drop. The linker
# then drops every function nothing reaches (the folders are compiled with
# a section per function), and with them the calls into the folders and
# libraries left out.
function(velmor_headless_probe target)
  set(platform application cpu_speed event_queue hook_fills launcher_folders os_detection
    presence presence_client presence_connection presence_messages screen_wipe startup_screen
    input_adapter launch_handoff)
  list(TRANSFORM platform PREPEND ${CMAKE_SOURCE_DIR}/src/platform/)
  list(TRANSFORM platform APPEND .cpp)
  set(left_out ${VELMOR_HEADLESS_LEFT_OUT} src/main)
  list(TRANSFORM left_out PREPEND ${CMAKE_SOURCE_DIR}/)
  get_property(all GLOBAL PROPERTY VELMOR_ALL_SUBSYSTEMS)
  set(engine "")
  foreach(subsystem IN LISTS all)
    get_target_property(folder ${subsystem} SOURCE_DIR)
    if(NOT folder IN_LIST left_out)
      list(APPEND engine ${subsystem})
    endif()
  endforeach()

  set(cross ${CMAKE_SOURCE_DIR}/tests/cross)
  add_executable(${target}
    ${CMAKE_SOURCE_DIR}/tests/game/state_probe.cpp
    ${CMAKE_SOURCE_DIR}/tests/game/fixture_demo.cpp
    ${CMAKE_SOURCE_DIR}/src/main/entry.cpp
    ${platform}
    ${CMAKE_SOURCE_DIR}/src/widgets/end_screen.cpp
    ${CMAKE_SOURCE_DIR}/src/widgets/start_screen.cpp
    ${CMAKE_SOURCE_DIR}/src/widgets/tty_startup_screen.cpp
    ${cross}/headless_platform.cpp
    ${cross}/tonary_stand_ins.cpp
    ${cross}/name_folding_stand_in.cpp
    ${cross}/library_stand_ins.cpp)
  target_compile_options(${target} PRIVATE ${VELMOR_WARNINGS})
  # The platform files, start-up windows and the entry compile in one batch;
  # the library stand-ins declare the libraries' functions with other
  # signatures than their headers and stay out.
  velmor_unity(${target})
  set_source_files_properties(${cross}/library_stand_ins.cpp ${cross}/tonary_stand_ins.cpp
    ${cross}/name_folding_stand_in.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/game
    $<TARGET_PROPERTY:tonary,INTERFACE_INCLUDE_DIRECTORIES>)
  if(VELMOR_CROSS_CHECKS)
    # The folders are archives in this configuration.
    string(JOIN "," engine_list ${engine})
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${engine_list}>")
  else()
    # Object libraries: their objects only, never their outside libraries,
    # which the stand-ins replace.
    foreach(subsystem IN LISTS engine)
      target_sources(${target} PRIVATE $<TARGET_OBJECTS:${subsystem}>)
    endforeach()
    # The work-queue library the upscalers run their bands on is an object
    # library of its own, outside the subsystem list; the archives of the
    # cross configuration carry its objects already.
    if(TARGET dispatch)
      target_sources(${target} PRIVATE $<TARGET_OBJECTS:dispatch>)
    endif()
    target_link_options(${target} PRIVATE -Wl,--gc-sections)
  endif()
  # The program's hook fills for the folders linked whole, and the
  # platform's, whose files that need no SDL are compiled in.
  list(TRANSFORM engine REPLACE "^velmor_" "" OUTPUT_VARIABLE engine_names)
  velmor_hook_setup(${target} ${engine_names} FOLDERS platform)
  target_link_libraries(${target} PRIVATE ZLIB::ZLIB Threads::Threads ${CMAKE_DL_LIBS})
  # Next to velmor, whose engine archive it finds in its own folder.
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY $<TARGET_FILE_DIR:velmor>)
  if(TARGET velmor_pk3)
    add_dependencies(${target} velmor_pk3)
  endif()
endfunction()
