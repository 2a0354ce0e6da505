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
  fatal.cpp
  headless_view.cpp
  heap.cpp
  image_binding.cpp
  item_store.cpp
  list_model.cpp
  main_window.cpp
  qt_application.cpp
  qt_view.cpp
  right_release_filter.cpp
  row_list_view.cpp
  run_folder.cpp
  runtime.cpp
  slots.cpp
  support_loader.cpp
  text_file_commands.cpp
  tree_reader.cpp
  unit_model.cpp
  window_description.cpp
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

# Test support (testing/): the test window of every unit kind, with
# identifiers of its own, whole program images written with the image writer
# around it, and an image run in the test process with the Qt view
# (offscreen_run.h, also for the program's own tests). A test that runs an
# image also needs the support modules built: add_dependencies(<test> EThread edroptarget iext).
add_library(qm_kernel_testing STATIC testing/test_window.cpp testing/synthetic_program.cpp
                                     testing/offscreen_run.cpp)
target_link_libraries(qm_kernel_testing PUBLIC qm_kernel_core qm_image qm_runtime_abi)

# A support module of a later interface version, for the loader's tests.
add_library(EFuture MODULE testing/future_library.c)
target_link_libraries(EFuture PRIVATE qm_runtime_abi)
set_target_properties(EFuture PROPERTIES OUTPUT_NAME EFuture PREFIX "" SUFFIX ".qml"
                                         C_VISIBILITY_PRESET hidden)

qm_test(kernel_unit_model_test SOURCES unit_model_test.cpp item_store_test.cpp LIBS qm_kernel_testing)
qm_test(kernel_window_description_test SOURCES window_description_test.cpp LIBS qm_kernel_testing)
qm_test(kernel_runtime_test SOURCES runtime_test.cpp LIBS qm_kernel_testing)
qm_test(kernel_text_file_commands_test SOURCES text_file_commands_test.cpp LIBS qm_kernel_core)
qm_test(kernel_support_loader_test SOURCES support_loader_test.cpp LIBS qm_kernel_testing)
qm_test(kernel_qt_view_test SOURCES qt_view_test.cpp row_list_view_test.cpp
  LIBS qm_kernel_testing Qt6::Test)
qm_test(kernel_qt_application_test SOURCES qt_application_test.cpp LIBS qm_kernel_testing)
qm_test(kernel_program_run_test SOURCES program_run_test.cpp
  LIBS qm_kernel_testing)
add_dependencies(kernel_support_loader_test EThread edroptarget iext EFuture)
add_dependencies(kernel_qt_view_test EThread edroptarget iext)
add_dependencies(kernel_program_run_test krnln EThread edroptarget iext)

add_executable(kernel_list_view_benchmark list_view_benchmark.cpp)
target_link_libraries(kernel_list_view_benchmark PRIVATE qm_kernel_testing
  benchmark::benchmark benchmark::benchmark_main)

qm_test(kernel_run_folder_test SOURCES run_folder_test.cpp LIBS qm_kernel_core)

add_executable(kernel_tree_reader_benchmark tree_reader_benchmark.cpp)
target_link_libraries(kernel_tree_reader_benchmark PRIVATE qm_kernel_core
  benchmark::benchmark benchmark::benchmark_main)
