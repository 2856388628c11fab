# The `studio` target of the regular build: the browser studio, built by its own emscripten
# project (studio/CMakeLists.txt) in <build>/studio-wasm from the sources of the core's targets
# listed here, with the glyph table this build generates. Nothing else depends on it, and only
# it needs emscripten.
set(QUORVIN_STUDIO_CORE_TARGETS quorvin quorvin_render_parts quorvin_tools quorvin_authoring quorvin_picture)
set(studio_sources)
set(studio_includes)
foreach(target IN LISTS QUORVIN_STUDIO_CORE_TARGETS)
  get_target_property(directory ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${directory} NORMALIZE OUTPUT_VARIABLE path)
    list(APPEND studio_sources ${path})
  endforeach()
  get_target_property(includes ${target} INTERFACE_INCLUDE_DIRECTORIES)
  if(includes)
    list(APPEND studio_includes ${includes})
  endif()
endforeach()
list(REMOVE_DUPLICATES studio_includes)
set(QUORVIN_STUDIO_BUILD ${CMAKE_BINARY_DIR}/studio-wasm)
file(CONFIGURE OUTPUT ${QUORVIN_STUDIO_BUILD}/core_sources.cmake CONTENT
  "set(QUORVIN_CORE_SOURCES \"@studio_sources@\")\nset(QUORVIN_CORE_INCLUDES \"@studio_includes@\")\n" @ONLY)

find_program(QUORVIN_EMCMAKE emcmake DOC "emscripten's emcmake (Debian package emscripten), for make studio")
get_target_property(json_includes nlohmann_json::nlohmann_json INTERFACE_INCLUDE_DIRECTORIES)
list(GET json_includes 0 QUORVIN_JSON_INCLUDES)
if(QUORVIN_EMCMAKE)
  # Debian's emscripten finds its JavaScript modules only through NODE_PATH.
  set(studio_env ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
  add_custom_target(studio
    COMMAND ${studio_env} ${QUORVIN_EMCMAKE} ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR}/studio -B ${QUORVIN_STUDIO_BUILD}
      -DCMAKE_BUILD_TYPE=Release -DQUORVIN_CORE_LIST=${QUORVIN_STUDIO_BUILD}/core_sources.cmake
      -DQUORVIN_JSON_HEADERS=${QUORVIN_JSON_INCLUDES} -DQUORVIN_STUDIO_PAGE=${CMAKE_BINARY_DIR}/studio/quorvin-studio.html
      -DQUORVIN_WERROR=${QUORVIN_WERROR}
    COMMAND ${studio_env} ${CMAKE_COMMAND} --build ${QUORVIN_STUDIO_BUILD} --parallel 8
    DEPENDS quorvin_glyph_table
    COMMENT "The studio page: the core in WebAssembly"
    VERBATIM)
else()
  add_custom_target(studio
    COMMAND ${CMAKE_COMMAND} -E echo "make studio needs emscripten: apt-get install emscripten"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
endif()
