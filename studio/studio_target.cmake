# The `studio` target of the regular build: the browser studio, built by its own emscripten
# project (studio/CMakeLists.txt, through build_studio.cmake) in <build>/studio-wasm from the
# sources of the core's targets listed here, with the glyph table this build generates. Nothing
# else depends on it, and only it needs emscripten.
# The pure targets only: no file watch, terminal or libpng reaches the page.
set(QUORVIN_STUDIO_CORE_TARGETS ${QUORVIN_CORE_LIBRARIES} quorvin_picture quorvin_conversion quorvin_callers_file
  quorvin_check quorvin_art_import)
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

get_target_property(json_includes nlohmann_json::nlohmann_json INTERFACE_INCLUDE_DIRECTORIES)
list(GET json_includes 0 json_headers)
add_custom_target(studio
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/studio -DSTUDIO_BUILD=${QUORVIN_STUDIO_BUILD}
    -DCORE_LIST=${QUORVIN_STUDIO_BUILD}/core_sources.cmake -DJSON_HEADERS=${json_headers}
    -DPAGE=${CMAKE_BINARY_DIR}/studio/quorvin-studio.html -DWERROR=${QUORVIN_WERROR}
    -P ${PROJECT_SOURCE_DIR}/studio/build_studio.cmake
  DEPENDS quorvin_glyph_table
  COMMENT "The studio page: the core in WebAssembly"
  VERBATIM)
