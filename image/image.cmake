# The program image library: formats, reader, writer, binder.
add_library(qm_image STATIC
  byte_reader.cpp
  byte_writer.cpp
  program_image.cpp
  window_definition.cpp
  binder.cpp)
target_link_libraries(qm_image PUBLIC qm_result PRIVATE qm_runtime_abi)
target_include_directories(qm_image PUBLIC ${PROJECT_SOURCE_DIR})

# Test support (testing/): a small complete image and field-damaging helpers.
add_library(qm_image_testing STATIC testing/test_image.cpp)
target_link_libraries(qm_image_testing PUBLIC qm_image PRIVATE qm_runtime_abi)

qm_test(image_test
  SOURCES byte_reader_test.cpp program_image_test.cpp binder_test.cpp window_definition_test.cpp
  LIBS qm_image qm_image_testing qm_runtime_abi)

if(QM_FUZZ)
  add_executable(program_image_fuzz program_image_fuzz.cpp)
  target_compile_options(program_image_fuzz PRIVATE -fsanitize=fuzzer)
  target_link_options(program_image_fuzz PRIVATE -fsanitize=fuzzer)
  target_link_libraries(program_image_fuzz PRIVATE qm_image)
endif()
