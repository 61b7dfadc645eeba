# The engine program with the end-state tests' console commands (the state
# hash, commands at a level time, the route's drive) and the wiring check: built next to velmor,
# whose engine archive it finds in its own folder. Included by the tests and
# by the benchmarks (the release build's end-state check), once.
if(NOT TARGET velmor_probe AND TARGET velmor)
  # With the program's own sequence of hook fills for the folders it links
  # (InstallLinkedHooks, cmake/VelmorHooks.cmake), which its start-up check
  # looks at.
  add_executable(velmor_probe ${CMAKE_SOURCE_DIR}/tests/game/state_probe.cpp
    ${CMAKE_SOURCE_DIR}/tests/game/hook_check.cpp ${CMAKE_SOURCE_DIR}/tests/game/fixture_demo.cpp
    ${CMAKE_SOURCE_DIR}/tests/game/finger_commands.cpp
    ${CMAKE_SOURCE_DIR}/tests/game/pad_commands.cpp ${CMAKE_SOURCE_DIR}/tests/game/screen_boxes.cpp
    ${CMAKE_SOURCE_DIR}/tests/game/thinker_watch.cpp
    ${CMAKE_SOURCE_DIR}/tests/game/summon_flood.cpp)
  target_compile_options(velmor_probe PRIVATE ${VELMOR_WARNINGS})
  target_include_directories(velmor_probe PRIVATE ${CMAKE_SOURCE_DIR}/tests/game)
  get_property(_probe_subsystems GLOBAL PROPERTY VELMOR_ALL_SUBSYSTEMS)
  list(TRANSFORM _probe_subsystems REPLACE "^velmor_" "")
  # Headless: the launcher's window and its drawing stay out, and with them
  # their fills (the launcher's window, the fatal error's box).
  list(REMOVE_ITEM _probe_subsystems launcher_ui)
  velmor_link_subsystems(velmor_probe ${_probe_subsystems})
  set_target_properties(velmor_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY $<TARGET_FILE_DIR:velmor>)
  add_dependencies(velmor_probe velmor_pk3)
endif()
