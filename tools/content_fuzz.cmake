# content_fuzz: the content robustness checks with any seed and iteration
# count, for hunts longer than the test suite can afford. Not built by default.
# The checks are shared with the app tests through the tools include root.
mf_include_root(MF_TOOLS_ROOT tools ${CMAKE_CURRENT_LIST_DIR})
add_executable(content_fuzz EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/content_fuzz.cpp)
target_include_directories(content_fuzz PRIVATE ${MF_TOOLS_ROOT})
target_link_libraries(content_fuzz PRIVATE mf_app)
