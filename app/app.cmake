# The application's routines and its program image.
#
# The routines reach the runtime only through the cells of the image's code
# section. The image generator (tools/image_gen) writes the whole image as a C
# source file; qm_app_image compiles it together with the routines, as an
# object library, so that an executable linking it always carries the
# `qm_image` section.
set(QM_APP_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/bound_cells.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/units.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/text/text.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/text/text_array.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/text/file_size.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/text/text_between.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/text/pointer_text.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/text/message_pump.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/window/entry.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/window/window_events.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/window/deletion.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/worker/globals.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/worker/run_state.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/worker/drop.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/worker/worker.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/worker/scan_progress.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/worker/folder_scan.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/worker/file_version.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/worker/classification.cpp
)

qm_test(qm_app_run_state_test SOURCES worker/run_state_test.cpp worker/run_state.cpp LIBS qm_runtime_abi)
target_include_directories(qm_app_run_state_test PRIVATE ${PROJECT_SOURCE_DIR})
qm_test(qm_app_file_version_test SOURCES worker/file_version_test.cpp worker/file_version.cpp)
target_include_directories(qm_app_file_version_test PRIVATE ${PROJECT_SOURCE_DIR})

if(TARGET qm_app_definition)
  set(QM_IMAGE_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/program_image.c)
  add_custom_command(
    OUTPUT ${QM_IMAGE_SOURCE}
    COMMAND quillmark-image-gen ${CMAKE_SIZEOF_VOID_P} ${QM_IMAGE_SOURCE}
    DEPENDS quillmark-image-gen
    COMMENT "Writing the program image")

  add_library(qm_app_image OBJECT ${QM_IMAGE_SOURCE} ${QM_APP_SOURCES})
  target_link_libraries(qm_app_image PUBLIC qm_runtime_abi)
  target_include_directories(qm_app_image PUBLIC ${PROJECT_SOURCE_DIR})

  # Tests that run the program image on the real kernel, headless.
  function(qm_app_program_test name)
    qm_test(${name} SOURCES ${ARGN} ${CMAKE_CURRENT_SOURCE_DIR}/testing/test_program.cpp
      LIBS qm_app_image qm_kernel_host qm_image qm_code_page)
    add_dependencies(${name} krnln EThread edroptarget iext)
  endfunction()

  qm_test(qm_app_image_test SOURCES app_image_test.cpp LIBS qm_app_image qm_image qm_code_page)
  qm_app_program_test(qm_app_text_test text/text_test.cpp)
  qm_app_program_test(qm_app_window_test window/window_test.cpp)
  qm_app_program_test(qm_app_worker_test worker/worker_test.cpp)
endif()

if(TARGET qm_app_image AND TARGET qm_kernel_testing)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  qm_test(qm_app_qt_run_test SOURCES qt_run_test.cpp LIBS qm_app_image qm_kernel_testing Qt6::Test)
  add_dependencies(qm_app_qt_run_test EThread edroptarget iext)
endif()
