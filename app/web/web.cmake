# The page: marrowfall.js, .wasm and .data (the content folder, mounted at
# /content) beside our own index.html, all at the top of the build folder so
# it can be served as it is.
add_executable(marrowfall ${CMAKE_CURRENT_LIST_DIR}/web_main.cpp)
set_target_properties(marrowfall PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
file(GLOB_RECURSE mf_web_content CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/content/*")
set_property(TARGET marrowfall APPEND PROPERTY LINK_DEPENDS ${mf_web_content})
target_link_options(marrowfall PRIVATE
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
  -lidbfs.js -lopenal
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sENVIRONMENT=web
  # htons/ntohs: emscripten 3.1.6 keeps its socket glue's libc helpers only when asked.
  "-sEXPORTED_FUNCTIONS=_main,_mf_exec,_htons,_ntohs"
  "-sEXPORTED_RUNTIME_METHODS=ccall,FS"
  -sEXIT_RUNTIME=0)
configure_file(${CMAKE_CURRENT_LIST_DIR}/index.html ${CMAKE_BINARY_DIR}/index.html COPYONLY)
