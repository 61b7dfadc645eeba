# The engine archive velmor.pk3: every file under data/velmor plus the
# members tools/archive/pack_pk3.py generates, packed next to the engine
# program, which finds it in its own folder.

set(VELMOR_UNIFONT_HEX "/usr/share/unifont/unifont.hex" CACHE FILEPATH
  "unifont.hex of Debian's unifont package, source of the console and small fonts")
set(VELMOR_X11_RGB_TXT "/usr/share/X11/rgb.txt" CACHE FILEPATH
  "rgb.txt of Debian's x11-common package, source of the colour names")

find_package(Python3 COMPONENTS Interpreter REQUIRED)

set(VELMOR_ARCHIVE_SOURCE ${CMAKE_SOURCE_DIR}/data/velmor)
set(VELMOR_ARCHIVE_TOOL ${CMAKE_SOURCE_DIR}/tools/archive/pack_pk3.py)

# velmor_archive(<engine target>): the target velmor_pk3, which the engine
# target depends on.
function(velmor_archive engine)
  get_target_property(folder ${engine} RUNTIME_OUTPUT_DIRECTORY)
  if(NOT folder)
    get_target_property(folder ${engine} BINARY_DIR)
  endif()
  set(archive ${folder}/velmor.pk3)
  file(GLOB_RECURSE members CONFIGURE_DEPENDS ${VELMOR_ARCHIVE_SOURCE}/*)
  file(GLOB tools CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/archive/*.py)
  # A missing input is left to the packer, which names it; as a dependency
  # Ninja would only report a rule it cannot find.
  set(inputs "")
  foreach(input IN ITEMS ${VELMOR_UNIFONT_HEX} ${VELMOR_X11_RGB_TXT})
    if(EXISTS ${input})
      list(APPEND inputs ${input})
    endif()
  endforeach()
  add_custom_command(OUTPUT ${archive}
    COMMAND ${Python3_EXECUTABLE} ${VELMOR_ARCHIVE_TOOL}
      --source ${VELMOR_ARCHIVE_SOURCE}
      --unifont-hex ${VELMOR_UNIFONT_HEX}
      --rgb-txt ${VELMOR_X11_RGB_TXT}
      --output ${archive}
    DEPENDS ${members} ${tools} ${inputs}
    COMMENT "Packing velmor.pk3"
    VERBATIM)
  add_custom_target(velmor_pk3 DEPENDS ${archive})
  add_dependencies(${engine} velmor_pk3)
  set_property(GLOBAL PROPERTY VELMOR_ARCHIVE_PATH ${archive})
endfunction()
