# cmake -P, run by the regular build's `studio` target: configures the emscripten build of
# studio/CMakeLists.txt in STUDIO_BUILD and builds the page PAGE. emscripten is looked for here,
# when the page is asked for, so that installing it needs no new configuration of the build.
find_program(emcmake emcmake)
if(NOT emcmake)
  message(FATAL_ERROR "make studio needs emscripten's emcmake: apt-get install emscripten")
endif()
# Debian's emscripten finds its JavaScript modules only through NODE_PATH.
if(DEFINED ENV{NODE_PATH} AND NOT "$ENV{NODE_PATH}" STREQUAL "")
  set(ENV{NODE_PATH} "/usr/share/nodejs:$ENV{NODE_PATH}")
else()
  set(ENV{NODE_PATH} "/usr/share/nodejs")
endif()
execute_process(
  COMMAND ${emcmake} ${CMAKE_COMMAND} -S ${SOURCE} -B ${STUDIO_BUILD} -DCMAKE_BUILD_TYPE=Release
    -DQUORVIN_CORE_LIST=${CORE_LIST} -DQUORVIN_JSON_HEADERS=${JSON_HEADERS} -DQUORVIN_STUDIO_PAGE=${PAGE}
    -DQUORVIN_WERROR=${WERROR}
  COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${STUDIO_BUILD} --parallel 8 COMMAND_ERROR_IS_FATAL ANY)
