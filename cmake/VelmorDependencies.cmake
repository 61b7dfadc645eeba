# Outside libraries, all from Debian's packages (scripts/deps installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(BZip2 REQUIRED)

if(VELMOR_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(VELMOR_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()

# The game data the program and the tests run on.
set(VELMOR_FREEDOOM_DIR "/usr/share/games/doom" CACHE PATH "Folder of Debian's freedoom WADs")
