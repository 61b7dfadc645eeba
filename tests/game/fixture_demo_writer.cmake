# The program that writes the headless runs' demo. Included by the tests and
# by the benchmarks (whose timed runs write longer demos with it), once.
if(NOT TARGET fixture_demo_writer)
  add_executable(fixture_demo_writer ${CMAKE_SOURCE_DIR}/tests/game/fixture_demo_writer.cpp
    ${CMAKE_SOURCE_DIR}/tests/game/fixture_demo.cpp)
  target_compile_options(fixture_demo_writer PRIVATE ${VELMOR_WARNINGS})
  velmor_link_subsystems(fixture_demo_writer game level simulation_actors simulation_movement render_scene
    scripting_frontend scripting_natives scripting_compiler sound textures platform draw2d hud ui)
endif()
