# The operating-system layer of the launcher. Kept free of Qt and of anything
# but libc, so that the shipped executable can report its own failures.
add_library(qm_launcher_platform STATIC
  dynamic_library_posix.cpp
  input_file_posix.cpp
  message_box_posix.cpp
  module_file_posix.cpp
  out_of_memory.cpp
  plain_file_name.cpp
  private_temp_dir_posix.cpp
  self_path_posix.cpp
)
target_include_directories(qm_launcher_platform PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(qm_launcher_platform PUBLIC qm_result ${CMAKE_DL_LIBS})

qm_test(launcher_platform_test
  SOURCES
    message_box_test.cpp
    dynamic_library_test.cpp
    input_file_test.cpp
    module_file_test.cpp
    out_of_memory_test.cpp
    plain_file_name_test.cpp
    private_temp_dir_test.cpp
  LIBS qm_launcher_platform)
# Two small libraries that differ only in the value they give.
foreach(value 1 2)
  add_library(qm_sample_library_${value} MODULE testing/sample_library.c)
  target_compile_definitions(qm_sample_library_${value} PRIVATE QM_SAMPLE_VALUE=${value})
endforeach()
target_compile_definitions(launcher_platform_test PRIVATE
  QM_SAMPLE_LIBRARY_1="$<TARGET_FILE:qm_sample_library_1>"
  QM_SAMPLE_LIBRARY_2="$<TARGET_FILE:qm_sample_library_2>")
add_dependencies(launcher_platform_test qm_sample_library_1 qm_sample_library_2)
