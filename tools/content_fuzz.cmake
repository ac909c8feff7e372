# content_fuzz: the content robustness checks with any seed and iteration
# count, for hunts longer than the test suite can afford. Not built by default.
add_executable(content_fuzz EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/content_fuzz.cpp)
target_link_libraries(content_fuzz PRIVATE mf_app)
