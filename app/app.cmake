# The application's routines. They reach the runtime only through the cells
# of the program image's code section, which the generated image defines.
add_library(qm_app OBJECT
  runtime.cpp
  units.cpp
  text/text.cpp
  text/text_array.cpp
  text/file_size.cpp
  text/text_between.cpp
  text/pointer_text.cpp
  text/message_pump.cpp
  window/entry.cpp
  window/window_events.cpp
  window/deletion.cpp
  worker/globals.cpp
  worker/run_state.cpp
  worker/drop.cpp
  worker/worker.cpp
  worker/scan_progress.cpp
  worker/folder_scan.cpp
  worker/classification.cpp
)
target_link_libraries(qm_app PUBLIC qm_runtime_abi)
target_include_directories(qm_app PUBLIC ${PROJECT_SOURCE_DIR})

qm_test(qm_app_run_state_test SOURCES worker/run_state_test.cpp worker/run_state.cpp LIBS qm_runtime_abi)
target_include_directories(qm_app_run_state_test PRIVATE ${PROJECT_SOURCE_DIR})
