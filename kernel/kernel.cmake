# The runtime kernel: a static core, linked by the module and by the tests,
# and the module krnln.fnr that the launcher loads. Only the module's C entry
# points are exported (GetNewSock and the host interface); everything else is
# hidden.
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Test)
find_package(Threads REQUIRED)

add_library(qm_kernel_core STATIC
  cells.cpp
  code_page.cpp
  commands.cpp
  headless_view.cpp
  heap.cpp
  image_binding.cpp
  list_model.cpp
  qt_application.cpp
  qt_view.cpp
  run_folder.cpp
  runtime.cpp
  slots.cpp
  support_loader.cpp
  text_file_commands.cpp
  tree_reader.cpp
  unit_model.cpp
)
target_include_directories(qm_kernel_core PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(qm_kernel_core PUBLIC
  qm_result qm_image qm_code_page qm_text_commands qm_directory_search qm_file_ops qm_folder_handle
  qm_platform_functions qm_launcher_platform Qt6::Widgets ${CMAKE_DL_LIBS} Threads::Threads)
set_target_properties(qm_kernel_core PROPERTIES
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
# Clang checks the locking that the tree reader's shared state is annotated with.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  target_compile_options(qm_kernel_core PRIVATE -Wthread-safety)
endif()

# Threads the program started may still be leaving the kernel's code when a
# host closes the module, so the module stays mapped once loaded (-z nodelete).
add_library(krnln MODULE entry.cpp host_api.cpp)
target_link_libraries(krnln PRIVATE qm_kernel_core)
target_link_options(krnln PRIVATE -Wl,-z,nodelete)
set_target_properties(krnln PROPERTIES
  OUTPUT_NAME krnln PREFIX "" SUFFIX ".fnr"
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

# Test support for the program's own tests: the program image run in the
# test process with the Qt view (offscreen_run.h). A test linking it also
# needs the support modules built: add_dependencies(<test> EThread edroptarget iext).
add_library(qm_kernel_offscreen_run STATIC offscreen_run.cpp)
target_link_libraries(qm_kernel_offscreen_run PUBLIC qm_kernel_core)

# Test support: whole program images written with the image writer.
add_library(qm_kernel_synthetic_program STATIC synthetic_program.cpp)
target_link_libraries(qm_kernel_synthetic_program PUBLIC qm_image qm_runtime_abi
                      PRIVATE qm_app_definition)

# test_window.h: the program's own window over the kernel core, for tests.
add_library(qm_kernel_test_window INTERFACE)
target_link_libraries(qm_kernel_test_window INTERFACE qm_kernel_core qm_app_definition)

qm_test(kernel_unit_model_test SOURCES unit_model_test.cpp LIBS qm_kernel_test_window)
qm_test(kernel_runtime_test SOURCES runtime_test.cpp LIBS qm_kernel_test_window)
qm_test(kernel_text_file_commands_test SOURCES text_file_commands_test.cpp LIBS qm_kernel_core)
qm_test(kernel_support_loader_test SOURCES support_loader_test.cpp LIBS qm_kernel_test_window)
qm_test(kernel_qt_view_test SOURCES qt_view_test.cpp LIBS qm_kernel_test_window Qt6::Test)
qm_test(kernel_qt_application_test SOURCES qt_application_test.cpp LIBS qm_kernel_test_window)
qm_test(kernel_program_run_test SOURCES program_run_test.cpp
  LIBS qm_kernel_offscreen_run qm_kernel_synthetic_program)
add_dependencies(kernel_support_loader_test EThread edroptarget iext)
add_dependencies(kernel_qt_view_test EThread edroptarget iext)
add_dependencies(kernel_program_run_test krnln EThread edroptarget iext)

add_executable(kernel_list_view_benchmark list_view_benchmark.cpp)
target_link_libraries(kernel_list_view_benchmark PRIVATE qm_kernel_test_window
  benchmark::benchmark benchmark::benchmark_main)

qm_test(kernel_run_folder_test SOURCES run_folder_test.cpp LIBS qm_kernel_core)

add_executable(kernel_tree_reader_benchmark tree_reader_benchmark.cpp)
target_link_libraries(kernel_tree_reader_benchmark PRIVATE qm_kernel_core
  benchmark::benchmark benchmark::benchmark_main)
