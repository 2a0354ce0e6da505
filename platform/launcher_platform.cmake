# The operating-system layer of the launcher. Kept free of Qt and of anything
# but the system's own libraries, so that the shipped executable can report
# its own failures. Each concept has one file per system: `_posix` or `_win32`.
if(WIN32)
  set(QM_SYSTEM win32)
else()
  set(QM_SYSTEM posix)
endif()
add_library(qm_launcher_platform STATIC
  dynamic_library_${QM_SYSTEM}.cpp
  input_file_${QM_SYSTEM}.cpp
  message_box_${QM_SYSTEM}.cpp
  module_file.cpp
  module_file_${QM_SYSTEM}.cpp
  out_of_memory.cpp
  plain_file_name.cpp
  plain_file_name_${QM_SYSTEM}.cpp
  private_temp_dir_${QM_SYSTEM}.cpp
  program_arguments_${QM_SYSTEM}.cpp
  self_path_${QM_SYSTEM}.cpp
  standard_error_${QM_SYSTEM}.cpp
)
target_include_directories(qm_launcher_platform PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(qm_launcher_platform PUBLIC qm_result ${CMAKE_DL_LIBS})
if(WIN32)
  target_sources(qm_launcher_platform PRIVATE wide_text_win32.cpp)
  # Unicode: every Win32 call takes and gives UTF-16 (the W functions).
  target_compile_definitions(qm_launcher_platform PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
endif()

# Two small libraries that differ only in the value they give.
foreach(value 1 2)
  add_library(qm_sample_library_${value} MODULE testing/sample_library.c)
  target_compile_definitions(qm_sample_library_${value} PRIVATE QM_SAMPLE_VALUE=${value})
endforeach()

# Tests that are the same on every system.
qm_test(plain_file_name_test SOURCES plain_file_name_test.cpp LIBS qm_launcher_platform)
qm_test(out_of_memory_test SOURCES out_of_memory_test.cpp LIBS qm_launcher_platform)

# The POSIX tests use modes, FIFOs, symbolic links, fork and /proc.
if(NOT WIN32)
  qm_test(launcher_platform_test
    SOURCES
      message_box_test.cpp
      dynamic_library_test.cpp
      input_file_test.cpp
      module_file_test.cpp
      private_temp_dir_test.cpp
    LIBS qm_launcher_platform)
  target_compile_definitions(launcher_platform_test PRIVATE
    QM_SAMPLE_LIBRARY_1="$<TARGET_FILE:qm_sample_library_1>"
    QM_SAMPLE_LIBRARY_2="$<TARGET_FILE:qm_sample_library_2>")
  add_dependencies(launcher_platform_test qm_sample_library_1 qm_sample_library_2)
else()
  # A third that stays loaded once loaded: the DLL pins itself.
  add_library(qm_sample_library_3 MODULE testing/sample_library.c)
  target_compile_definitions(qm_sample_library_3 PRIVATE QM_SAMPLE_VALUE=3)
  qm_stay_loaded(qm_sample_library_3)
  qm_test(launcher_platform_win32_test
    SOURCES
      dynamic_library_win32_test.cpp
      input_file_win32_test.cpp
      module_file_win32_test.cpp
      private_temp_dir_win32_test.cpp
    LIBS qm_launcher_platform)
  target_compile_definitions(launcher_platform_win32_test PRIVATE
    QM_SAMPLE_LIBRARY_1="$<TARGET_FILE:qm_sample_library_1>"
    QM_SAMPLE_LIBRARY_2="$<TARGET_FILE:qm_sample_library_2>"
    QM_STAYING_LIBRARY="$<TARGET_FILE:qm_sample_library_3>")
  add_dependencies(launcher_platform_win32_test qm_sample_library_1 qm_sample_library_2
                   qm_sample_library_3)
endif()
