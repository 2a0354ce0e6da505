# The operating-system layer of the launcher. Kept free of Qt and of anything
# but libc, so that the shipped executable can report its own failures.
add_library(qm_launcher_platform STATIC
  dynamic_library_posix.cpp
  input_file_posix.cpp
  message_box_posix.cpp
  module_file_posix.cpp
  private_temp_dir_posix.cpp
  self_path_posix.cpp
)
target_include_directories(qm_launcher_platform PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(qm_launcher_platform PUBLIC qm_result ${CMAKE_DL_LIBS})

qm_test(launcher_platform_test
  SOURCES
    message_box_test.cpp
    module_file_test.cpp
    private_temp_dir_test.cpp
  LIBS qm_launcher_platform)
