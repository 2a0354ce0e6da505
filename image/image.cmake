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

# Fuzz targets; seeds from the library's writers (fuzz_seeds.cpp), kept
# failing inputs in fuzz_regressions/.
add_executable(image_seed_writer fuzz_seeds.cpp)
target_link_libraries(image_seed_writer PRIVATE qm_image qm_image_testing qm_runtime_abi)
qm_fuzz_target(program_image_fuzz
  SOURCES program_image_fuzz.cpp
  LIBS qm_image
  SEEDS image_seed_writer program-image
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_regressions/program_image)
qm_fuzz_target(window_definition_fuzz
  SOURCES window_definition_fuzz.cpp
  LIBS qm_image
  SEEDS image_seed_writer window-definition
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_regressions/window_definition)
