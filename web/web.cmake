# The browser build (emscripten): the same game with the web back-end, as
# cascade.js + cascade.wasm + cascade.data beside our own page in build/web/site.
# Included from the top CMakeLists.txt when the toolchain is emscripten.

# Only the header-only libraries, never /usr/include itself: its glibc headers
# clash with emscripten's.
set(CASCADE_HOST_INCLUDE "/usr/include" CACHE PATH "Where nlohmann/ and stb/ are found")
set(WEB_INCLUDE ${CMAKE_BINARY_DIR}/include)
file(MAKE_DIRECTORY ${WEB_INCLUDE})
foreach(lib nlohmann stb)
  if(NOT EXISTS ${CASCADE_HOST_INCLUDE}/${lib})
    message(FATAL_ERROR "web build: ${CASCADE_HOST_INCLUDE}/${lib} is missing (tools/setup.sh installs it)")
  endif()
  if(NOT EXISTS ${WEB_INCLUDE}/${lib})
    file(CREATE_LINK ${CASCADE_HOST_INCLUDE}/${lib} ${WEB_INCLUDE}/${lib} SYMBOLIC)
  endif()
endforeach()
# Our own stand-in for a standard header this emscripten's libc++ lacks.
configure_file(${CMAKE_SOURCE_DIR}/web/compat/coroutine ${WEB_INCLUDE}/coroutine COPYONLY)

# The icons come from a desktop build's cascade_icon (this build cannot run it).
set(CASCADE_HOST_ICONS "" CACHE PATH "A desktop build's icons/hicolor folder")
if(NOT CASCADE_HOST_ICONS)
  foreach(preset debug release play asan)
    if(EXISTS ${CMAKE_SOURCE_DIR}/build/${preset}/icons/hicolor/512x512/apps/cascade.png)
      set(CASCADE_HOST_ICONS ${CMAKE_SOURCE_DIR}/build/${preset}/icons/hicolor)
      break()
    endif()
  endforeach()
endif()
if(NOT EXISTS ${CASCADE_HOST_ICONS}/512x512/apps/cascade.png)
  message(FATAL_ERROR "web build: no icons; build a desktop preset first (cmake --build --preset play --target "
                      "cascade_icons) or pass -DCASCADE_HOST_ICONS=<build>/icons/hicolor")
endif()

# The coroutine stand-in uses the compiler's older spelling, which it warns about.
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
# -O2: -Os saves little here and runs slower.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")

file(GLOB_RECURSE PLATFORM_SOURCES CONFIGURE_DEPENDS src/platform/*.cpp)
# No SDL, SQLite or SDL2_ttf here: the web back-end and the file store and stb fonts instead.
list(FILTER PLATFORM_SOURCES EXCLUDE REGEX "/backends/sdl/|_sqlite\\.cpp$|/font_ttf\\.cpp$|/score_signing\\.cpp$|/score_transport_http\\.cpp$|/http_module\\.cpp$")
add_library(cascade_platform STATIC ${PLATFORM_SOURCES})
target_include_directories(cascade_platform PUBLIC src ${WEB_INCLUDE})
target_compile_definitions(cascade_platform PUBLIC CASCADE_SOURCE_ASSETS="/assets")

file(GLOB_RECURSE GAME_SOURCES CONFIGURE_DEPENDS
  src/board/*.cpp src/progression/*.cpp src/themes/*.cpp src/challenges/*.cpp
  src/devtools/*.cpp src/app/*.cpp src/ui/*.cpp src/feedback/*.cpp
  src/services/*.cpp src/scenes/*.cpp src/popups/*.cpp)
add_library(cascade_game STATIC ${GAME_SOURCES})
target_link_libraries(cascade_game PUBLIC cascade_platform)
# The headers nearly every file parses, json above all, parsed once per library:
# most of this build's CPU time was spent reading them again for each file.
set(WEB_COMMON_HEADERS <nlohmann/json.hpp> <string> <vector> <map> <memory> <functional> <algorithm>)
target_precompile_headers(cascade_platform PRIVATE ${WEB_COMMON_HEADERS})
target_precompile_headers(cascade_game PRIVATE ${WEB_COMMON_HEADERS} ${CMAKE_SOURCE_DIR}/src/platform/core/engine.hpp
                          ${CMAKE_SOURCE_DIR}/src/platform/ui/ui.hpp)

# The assets as the desktop has them, the fonts cut down to the characters the
# game can show, so the download stays small.
set(WEB_SITE ${CMAKE_BINARY_DIR}/site)
set(WEB_ASSETS ${CMAKE_BINARY_DIR}/assets)
file(GLOB_RECURSE ASSET_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
file(GLOB_RECURSE TEXT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp)
add_custom_command(OUTPUT ${WEB_ASSETS}/.staged
  COMMAND python3 ${CMAKE_SOURCE_DIR}/web/stage_assets.py ${CMAKE_SOURCE_DIR}/assets ${WEB_ASSETS}
          ${CMAKE_SOURCE_DIR}/src
  DEPENDS ${CMAKE_SOURCE_DIR}/web/stage_assets.py ${ASSET_FILES} ${TEXT_SOURCES}
  COMMENT "Staging the assets, fonts subset")
add_custom_target(cascade_web_assets DEPENDS ${WEB_ASSETS}/.staged)

# Two builds of the page's module from the same start, each with its runtime
# inside one factory (MODULARIZE), so the file system (FS) is not on the page.
# The player's, in site/: no driver. The driver build, in driver/, for the
# browser test and the budget tool: the driver hook (cascade.run, ?script=).
function(cascade_web_module target folder)
  add_executable(${target} src/web_main.cpp)
  target_link_libraries(${target} PRIVATE cascade_game)
  target_compile_definitions(${target} PRIVATE CASCADE_VERSION="${PROJECT_VERSION}"
                             CASCADE_GIT_COMMIT="${CASCADE_GIT_COMMIT}" ${ARGN})
  add_dependencies(${target} cascade_web_assets)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME cascade SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${folder}
    LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/pre.js;${CMAKE_SOURCE_DIR}/web/driver.js;${WEB_ASSETS}/.staged")
  target_link_options(${target} PRIVATE
    -fexceptions -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -lidbfs.js -sMODULARIZE=1 -sEXPORT_NAME=CascadeGame
    "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js"
    "SHELL:--preload-file ${WEB_ASSETS}@/assets")
endfunction()

cascade_web_module(cascade ${WEB_SITE} CASCADE_WEB_DRIVER=0)
target_link_options(cascade PRIVATE "-sEXPORTED_FUNCTIONS=['_main']" "-sEXPORTED_RUNTIME_METHODS=[]")

set(WEB_DRIVER_SITE ${CMAKE_BINARY_DIR}/driver)
cascade_web_module(cascade_driver ${WEB_DRIVER_SITE} CASCADE_WEB_DRIVER=1)
target_link_options(cascade_driver PRIVATE "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/driver.js"
  "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free']" "-sEXPORTED_RUNTIME_METHODS=['ccall','cwrap']")

# Each page and, for it to install and play offline, its manifest, icons and
# service worker (web/app.cmake) beside its module. The page is web/index.html;
# the driver build's also loads web/driver-page.js, written in at configure
# time (a change to the page configures again).
include(${CMAKE_SOURCE_DIR}/web/app.cmake)
add_custom_command(OUTPUT ${WEB_SITE}/index.html
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/index.html ${WEB_SITE}/index.html
  DEPENDS ${CMAKE_SOURCE_DIR}/web/index.html)
cascade_web_app(${WEB_SITE} cascade ${WEB_SITE}/index.html)
set(WEB_OUTPUTS ${WEB_SITE}/index.html ${CASCADE_WEB_APP_OUTPUTS})

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/index.html)
file(READ ${CMAKE_SOURCE_DIR}/web/index.html page)
string(REPLACE "</head>" "<script src=\"driver-page.js\"></script>\n</head>" page "${page}")
file(WRITE ${CMAKE_BINARY_DIR}/driver-index.html "${page}")
add_custom_command(OUTPUT ${WEB_DRIVER_SITE}/index.html ${WEB_DRIVER_SITE}/driver-page.js
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/driver-index.html ${WEB_DRIVER_SITE}/index.html
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/driver-page.js ${WEB_DRIVER_SITE}/driver-page.js
  DEPENDS ${CMAKE_BINARY_DIR}/driver-index.html ${CMAKE_SOURCE_DIR}/web/driver-page.js)
cascade_web_app(${WEB_DRIVER_SITE} cascade_driver ${WEB_DRIVER_SITE}/index.html ${WEB_DRIVER_SITE}/driver-page.js)
list(APPEND WEB_OUTPUTS ${WEB_DRIVER_SITE}/index.html ${WEB_DRIVER_SITE}/driver-page.js ${CASCADE_WEB_APP_OUTPUTS})
add_custom_target(cascade_web_page ALL DEPENDS ${WEB_OUTPUTS})
