# The engine alone, without the platform layer and the renderer back ends,
# built for the checks that must come out the same on other machines and at
# other optimisation levels: the bits of the movement arena and the answers
# of the sight tests. scripts/cross_check configures it for aarch64
# (cmake/aarch64-toolchain.cmake, run under qemu-user) and for this machine
# at -O0. Included by the top-level CMakeLists in place of
# VelmorDependencies.cmake when VELMOR_CROSS_CHECKS is on.

# The folders the headless program leaves out (SDL, Vulkan, and what builds
# only on those) are left out of this configuration; nothing checked reaches
# them (tests/cross/platform_stand_ins.cpp has the few names registrations
# keep).
include(${CMAKE_CURRENT_LIST_DIR}/VelmorHeadless.cmake)
set(VELMOR_CROSS_LEFT_OUT ${VELMOR_HEADLESS_LEFT_OUT})

find_package(Threads REQUIRED)
set(VELMOR_FREEDOOM_DIR "/usr/share/games/doom" CACHE PATH "Folder of Debian's freedoom WADs")

# Functions nothing checked calls are dropped, and with them their calls
# into the platform layer, which is left out. Section placement changes no
# arithmetic.
add_compile_options(-ffunction-sections -fdata-sections)
add_link_options(-Wl,--gc-sections)

# The archive formats' libraries (bzip2, xz, 7z through libarchive) and
# utf8proc have no aarch64 build on this machine, and the checked code
# never calls them: the engine folders are static archives in this
# configuration (cmake/VelmorTargets.cmake), so the link takes only the
# objects the program reaches (and, with the sections above, only the
# functions). Targets without a library stand in for them, and the folders'
# own lists stay as they are; the few functions that code kept for console
# commands and registrations still names get stand-ins that stop the program
# (tests/cross/library_stand_ins.cpp). zlib is real: the random
# generators seed themselves from the CRC of their names.
set(_velmor_stand_ins BZip2 LibLZMA)
foreach(name IN LISTS _velmor_stand_ins)
  add_library(${name}::${name} INTERFACE IMPORTED GLOBAL)
endforeach()
macro(find_package name)
  if(NOT "${name}" IN_LIST _velmor_stand_ins)
    _find_package(${ARGV})
  endif()
endmacro()
function(pkg_check_modules prefix)
  if(NOT TARGET PkgConfig::${prefix})
    add_library(PkgConfig::${prefix} INTERFACE IMPORTED GLOBAL)
  endif()
endfunction()

# The music library layer (platform-shims/tonary) needs libraries with no
# aarch64 build here: the sound folder gets its header, and the headless
# demo checker its stand-ins (tests/cross/tonary_stand_ins.cpp).
add_library(tonary INTERFACE IMPORTED GLOBAL)
set_target_properties(tonary PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${CMAKE_SOURCE_DIR}/platform-shims/tonary)

if(CMAKE_CROSSCOMPILING)
  # Those libraries' headers are the same on every architecture; the cross
  # compiler must not search the whole of /usr/include for them, whose C
  # library headers belong to this machine.
  set(_headers ${CMAKE_BINARY_DIR}/host-headers)
  file(MAKE_DIRECTORY ${_headers})
  foreach(header zlib.h zconf.h bzlib.h lzma.h lzma utf8proc.h archive.h archive_entry.h rapidjson stb vpx AL)
    if(EXISTS /usr/include/${header})
      file(CREATE_LINK /usr/include/${header} ${_headers}/${header} SYMBOLIC)
    endif()
  endforeach()
  add_compile_options(-idirafter ${_headers})
  set(_zlib /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/libz.a)
  if(NOT EXISTS ${_zlib})
    message(FATAL_ERROR "${_zlib} is missing: scripts/deps cross installs it")
  endif()
  add_library(ZLIB::ZLIB STATIC IMPORTED GLOBAL)
  set_target_properties(ZLIB::ZLIB PROPERTIES IMPORTED_LOCATION ${_zlib})
else()
  find_package(ZLIB REQUIRED)
endif()
