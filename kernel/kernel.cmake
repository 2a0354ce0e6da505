find_package(Threads REQUIRED)
# The runtime kernel: a static core (also linked by the tests) and the module
# krnln.fnr that the launcher loads. Only the module's C entry points are
# exported; everything else is hidden.
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets)

add_library(qm_kernel_core STATIC
  cells.cpp
  code_page.cpp
  commands.cpp
  headless_view.cpp
  heap.cpp
  image_binding.cpp
  list_model.cpp
  qt_view.cpp
  runtime.cpp
  slots.cpp
  support_loader.cpp
  text_file_commands.cpp
  unit_model.cpp
)
target_include_directories(qm_kernel_core PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(qm_kernel_core PUBLIC qm_result qm_image qm_code_page qm_text_commands qm_directory_search qm_file_ops qm_platform_functions Qt6::Widgets ${CMAKE_DL_LIBS} Threads::Threads)
set_target_properties(qm_kernel_core PROPERTIES
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

add_library(krnln MODULE entry.cpp host_api.cpp)
target_link_libraries(krnln PRIVATE qm_kernel_core)
set_target_properties(krnln PROPERTIES
  OUTPUT_NAME krnln PREFIX "" SUFFIX ".fnr"
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

qm_test(kernel_runtime_test SOURCES runtime_test.cpp LIBS qm_kernel_core)
qm_test(kernel_text_file_commands_test SOURCES text_file_commands_test.cpp LIBS qm_kernel_core)
find_package(Qt6 REQUIRED COMPONENTS Test)
qm_test(kernel_qt_view_test SOURCES qt_view_test.cpp LIBS qm_kernel_core Qt6::Test)
add_dependencies(kernel_qt_view_test EThread edroptarget iext)

# Test support for the program's own tests: the program image run in the test
# process with the Qt view (see offscreen_run.h).
add_library(qm_kernel_offscreen_run STATIC offscreen_run.cpp)
target_link_libraries(qm_kernel_offscreen_run PUBLIC qm_kernel_core)

add_library(qm_kernel_synthetic_program STATIC synthetic_program.cpp)
target_link_libraries(qm_kernel_synthetic_program PUBLIC qm_image qm_runtime_abi)
qm_test(kernel_program_run_test SOURCES program_run_test.cpp
  LIBS qm_kernel_offscreen_run qm_kernel_synthetic_program)
add_dependencies(kernel_program_run_test krnln EThread edroptarget iext)
qm_test(kernel_support_loader_test SOURCES support_loader_test.cpp LIBS qm_kernel_core)
add_dependencies(kernel_support_loader_test EThread edroptarget iext)
