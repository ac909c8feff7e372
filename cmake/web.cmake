# The browser build's libraries: the same targets the native build finds with
# pkg-config, made from the WebAssembly copies that scripts/install-web-deps
# built into build/web-deps/prefix. GL and OpenAL are emscripten's own (WebGL2
# and Web Audio); epoxy is replaced by a header over the GLES 3.0 API.
set(MF_WEB_DEPS "${CMAKE_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH "the web libraries (scripts/install-web-deps)")
if(NOT EXISTS "${MF_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "no web libraries in ${MF_WEB_DEPS}: run scripts/install-web-deps (make web does)")
endif()
set(inc "${MF_WEB_DEPS}/include")
set(lib "${MF_WEB_DEPS}/lib")

function(mf_web_target name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "INCLUDES;LIBS;DEFINES;LINK")
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${arg_INCLUDES}"
                        INTERFACE_LINK_LIBRARIES "${arg_LIBS}" INTERFACE_COMPILE_DEFINITIONS "${arg_DEFINES}"
                        INTERFACE_LINK_OPTIONS "${arg_LINK}")
endfunction()

mf_web_target(nlohmann_json::nlohmann_json INCLUDES "${inc}")
mf_web_target(glm::glm INCLUDES "${inc}")
mf_web_target(fmt::fmt INCLUDES "${inc}" DEFINES FMT_HEADER_ONLY)
mf_web_target(CLI11::CLI11 INCLUDES "${inc}")
mf_web_target(SQLite::SQLite3 INCLUDES "${inc}" LIBS "${lib}/libsqlite3.a")
set(BULLET_INCLUDE_DIRS "${inc}/bullet")
mf_web_target(PkgConfig::BULLET INCLUDES "${BULLET_INCLUDE_DIRS}"
              LIBS ${lib}/libBulletDynamics.a ${lib}/libBulletCollision.a ${lib}/libLinearMath.a)
set(RECAST_INCLUDE_DIR "${inc}")
add_library(mf_recast INTERFACE)
target_include_directories(mf_recast SYSTEM INTERFACE ${RECAST_INCLUDE_DIR}/recastnavigation)
target_link_libraries(mf_recast INTERFACE ${lib}/libDetourTileCache.a ${lib}/libDetourCrowd.a ${lib}/libDetour.a
                      ${lib}/libRecast.a)
set(SDL2_INCLUDE_DIRS "${inc}/SDL2")
mf_web_target(PkgConfig::SDL2 INCLUDES "${SDL2_INCLUDE_DIRS}" LIBS "${lib}/libSDL2.a")
set(EPOXY_INCLUDEDIR "${CMAKE_SOURCE_DIR}/engine/platform/web/include")
mf_web_target(PkgConfig::EPOXY INCLUDES "${EPOXY_INCLUDEDIR}"
              LINK -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
set(OPENAL_INCLUDE_DIRS "${EMSCRIPTEN_SYSROOT}/include/AL")
mf_web_target(PkgConfig::OPENAL LINK "-lopenal")
mf_web_target(PkgConfig::STB INCLUDES "${inc}/stb" LIBS "${lib}/libstb.a")

# Content is packed into marrowfall.data and mounted at /content.
set(MF_CONTENT_DIR "/content")

# C++ exceptions as WebAssembly exceptions: the console catches what a command
# throws, and JavaScript-emulated exceptions would slow every call.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
# Debian's emscripten finds its JavaScript optimiser's parser only there.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
# Standard headers the toolchain's C++ library predates (<coroutine>,
# <source_location>), for every target.
include_directories(SYSTEM "${CMAKE_SOURCE_DIR}/engine/platform/web/compat")
