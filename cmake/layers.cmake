# The layer boundary, enforced by the build instead of by goodwill.
#
# Include roots: each layer's targets get a generated directory that holds a
# link to its own source folder only (build/<preset>/include/engine/engine ->
# engine/), so `#include "engine/..."` works everywhere while an engine file
# cannot reach game/ or app/, and a game file cannot reach app/.
#
# Platform headers: game and app code get a directory of stand-ins, searched
# first, for every SDL, GL, epoxy, OpenAL, Bullet and Recast header; each one
# stops the compile with a message. Those libraries stay behind engine types.
#
# Header check: one generated translation unit per header, so a header that
# only compiles after some earlier include fails the default build.

set(MF_INCLUDE_ROOTS "${CMAKE_BINARY_DIR}/include")

# Sets <var> to an include root that reaches only <source_dir> as "<name>/...".
function(mf_include_root var name source_dir)
  set(root "${MF_INCLUDE_ROOTS}/${name}")
  file(MAKE_DIRECTORY "${root}")
  if(NOT IS_SYMLINK "${root}/${name}")
    file(CREATE_LINK "${source_dir}" "${root}/${name}" SYMBOLIC)
  endif()
  set(${var} "${root}" PARENT_SCOPE)
endfunction()

# The stand-in directory. A library directory that its package puts on the
# include path (SDL2, bullet, AL, recastnavigation) is covered by bare names
# (<SDL.h>) and by prefixed ones (<SDL2/SDL.h>); the GL family lives in the
# system include directory and is reached only by prefixed names (<GL/gl.h>).
function(mf_make_forbidden_headers var)
  set(root "${MF_INCLUDE_ROOTS}/forbidden")
  set(bare_dirs ${SDL2_INCLUDE_DIRS} ${BULLET_INCLUDE_DIRS} ${OPENAL_INCLUDE_DIRS}
                "${RECAST_INCLUDE_DIR}/recastnavigation")
  set(prefixed_dirs ${bare_dirs})
  foreach(sub epoxy GL GLES GLES2 GLES3 EGL KHR)
    if(IS_DIRECTORY "${EPOXY_INCLUDEDIR}/${sub}")
      list(APPEND prefixed_dirs "${EPOXY_INCLUDEDIR}/${sub}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES prefixed_dirs)
  foreach(dir IN LISTS prefixed_dirs)
    get_filename_component(prefix "${dir}" NAME)
    set(names "")
    file(GLOB_RECURSE headers RELATIVE "${dir}" "${dir}/*.h")
    foreach(h IN LISTS headers)
      list(APPEND names "${prefix}/${h}")
      if(dir IN_LIST bare_dirs)
        list(APPEND names "${h}")
      endif()
    endforeach()
    foreach(name IN LISTS names)
      file(CONFIGURE OUTPUT "${root}/${name}" CONTENT
           "#error \"<${name}> is the engine's business: game and app code use the engine's own types\"\n")
    endforeach()
  endforeach()
  set(${var} "${root}" PARENT_SCOPE)
endfunction()

# Keeps <target> away from the platform libraries' headers.
function(mf_forbid_platform_headers target)
  target_include_directories(${target} BEFORE PRIVATE "${MF_FORBIDDEN_HEADERS}")
endfunction()

# An object library <target> with one translation unit per header under
# <source_dir> (included as "<name>/..."), compiled with <libs>.
function(mf_header_check target name source_dir)
  cmake_parse_arguments(PARSE_ARGV 3 arg "FORBID_PLATFORM" "" "LIBS")
  # The browser build skips the per-header units: the native build checks the same headers.
  if(EMSCRIPTEN)
    return()
  endif()
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE "${source_dir}" "${source_dir}/*.hpp")
  list(FILTER headers EXCLUDE REGEX "^platform/web/")
  set(units "")
  foreach(h IN LISTS headers)
    set(unit "${CMAKE_BINARY_DIR}/header_check/${name}/${h}.cpp")
    file(CONFIGURE OUTPUT "${unit}" CONTENT "#include \"${name}/${h}\"\n")
    list(APPEND units "${unit}")
  endforeach()
  add_library(${target} OBJECT ${units})
  target_link_libraries(${target} PRIVATE ${arg_LIBS})
  # The objects are never linked: no debug info to write.
  target_compile_options(${target} PRIVATE -g0)
  if(arg_FORBID_PLATFORM)
    mf_forbid_platform_headers(${target})
  endif()
endfunction()

mf_make_forbidden_headers(MF_FORBIDDEN_HEADERS)
