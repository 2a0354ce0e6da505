# The payload format and the launch steps.
#
#   qm_payload         format, reader, scrambling, name rules (zlib, static)
#   qm_payload_writer  the writer, for the packer and the tests
#   qm_launch          the launch steps and the system platform
#   qm_add_shipped_executable(<target> LIBRARIES <libs...> MODULES <module targets...>)
#                      assembles a shipped executable (below)

# The launcher links zlib statically, so that the shipped executable needs
# nothing but libc to report a damaged payload.
find_library(QM_ZLIB_STATIC NAMES libz.a REQUIRED)
find_path(QM_ZLIB_INCLUDE_DIR zlib.h REQUIRED)

add_library(qm_payload STATIC
  module_name.cpp
  payload_reader.cpp
  scramble.cpp
)
target_include_directories(qm_payload PUBLIC ${PROJECT_SOURCE_DIR} PRIVATE ${QM_ZLIB_INCLUDE_DIR})
target_link_libraries(qm_payload PUBLIC qm_result qm_launcher_platform PRIVATE ${QM_ZLIB_STATIC})

add_library(qm_payload_writer STATIC payload_writer.cpp)
target_include_directories(qm_payload_writer PRIVATE ${QM_ZLIB_INCLUDE_DIR})
target_link_libraries(qm_payload_writer PUBLIC qm_payload PRIVATE ${QM_ZLIB_STATIC})

add_library(qm_launch STATIC launch.cpp)
target_link_libraries(qm_launch PUBLIC qm_payload qm_launcher_platform qm_runtime_abi)

# qm_add_shipped_executable(<target> LIBRARIES <libs...> MODULES <module targets...>)
#
# Builds <target> from the launcher's main() and the given libraries (the
# application and its program image, which must put the image in the section
# "qm_image"; static libraries are linked whole, so that nothing in them is
# dropped for being unreferenced). After the link, quillmark-pack appends the
# payload holding the modules' files, stripped, each under its output file name. The
# executable is relinked, and so repacked, whenever a module changes.
function(qm_add_shipped_executable target)
  cmake_parse_arguments(ARG "" "" "LIBRARIES;MODULES" ${ARGN})
  add_executable(${target} ${PROJECT_SOURCE_DIR}/launcher/main.cpp)
  target_link_libraries(${target} PRIVATE qm_launch)
  foreach(library IN LISTS ARG_LIBRARIES)
    get_target_property(type ${library} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${library}>")
    else()
      target_link_libraries(${target} PRIVATE ${library})
    endif()
  endforeach()
  # Only libc (and the loader) stay dynamic.
  target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  # The payload carries the modules stripped of debug information and of
  # symbols no loader needs: less to inflate and write at every start. The
  # build's own module files keep everything, for debugging.
  set(module_files "")
  set(payload_files "")
  set(strip_commands "")
  set(payload_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}.payload")
  foreach(module IN LISTS ARG_MODULES)
    list(APPEND module_files "$<TARGET_FILE:${module}>")
    list(APPEND payload_files "${payload_dir}/$<TARGET_FILE_NAME:${module}>")
    if(QM_STRIP_PAYLOAD)
      list(APPEND strip_commands COMMAND ${CMAKE_STRIP} --strip-unneeded
           -o "${payload_dir}/$<TARGET_FILE_NAME:${module}>" "$<TARGET_FILE:${module}>")
    else()
      list(APPEND strip_commands COMMAND ${CMAKE_COMMAND} -E copy
           "$<TARGET_FILE:${module}>" "${payload_dir}/$<TARGET_FILE_NAME:${module}>")
    endif()
  endforeach()
  add_dependencies(${target} ${ARG_MODULES})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${module_files}
                                                 "$<TARGET_FILE:quillmark-pack>")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory "${payload_dir}"
    ${strip_commands}
    COMMAND quillmark-pack --output "$<TARGET_FILE:${target}>" "$<TARGET_FILE:${target}>"
            ${payload_files}
    COMMENT "Packing the stripped runtime modules into ${target}"
    VERBATIM)
endfunction()

# ---- Tests -------------------------------------------------------------------

# Stand-in modules. They land in their own folder, away from the runtime the
# build ships.
set(QM_TEST_MODULE_DIR ${CMAKE_CURRENT_BINARY_DIR}/test_modules)
foreach(variant GOOD ZERO_SOCK NO_EXPORT)
  string(TOLOWER ${variant} name)
  add_library(qm_test_kernel_${name} MODULE testing/modules/test_kernel.cpp)
  target_compile_definitions(qm_test_kernel_${name} PRIVATE QM_TEST_KERNEL_${variant})
  target_link_libraries(qm_test_kernel_${name} PRIVATE qm_runtime_abi)
  set_target_properties(qm_test_kernel_${name} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${QM_TEST_MODULE_DIR}/${name}
    CXX_VISIBILITY_PRESET hidden)
endforeach()
# The good one under the kernel's own file name, for the shipped test program.
set_target_properties(qm_test_kernel_good PROPERTIES PREFIX "" OUTPUT_NAME krnln SUFFIX .fnr)

add_library(qm_test_image STATIC testing/modules/test_image.c)
add_executable(qm_test_module_holder testing/modules/module_holder.c)
target_link_libraries(qm_test_module_holder PRIVATE ${CMAKE_DL_LIBS})
set_target_properties(qm_test_module_holder PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${QM_TEST_MODULE_DIR})

qm_test(payload_test
  SOURCES byte_reader_test.cpp module_name_test.cpp payload_reader_test.cpp scramble_test.cpp
  LIBS qm_payload_writer)

qm_test(launch_test
  SOURCES launch_test.cpp
  LIBS qm_launch qm_payload_writer)
target_compile_definitions(launch_test PRIVATE
  QM_TEST_KERNEL_GOOD="$<TARGET_FILE:qm_test_kernel_good>"
  QM_TEST_KERNEL_ZERO_SOCK="$<TARGET_FILE:qm_test_kernel_zero_sock>"
  QM_TEST_KERNEL_NO_EXPORT="$<TARGET_FILE:qm_test_kernel_no_export>"
  QM_TEST_MODULE_HOLDER="$<TARGET_FILE:qm_test_module_holder>")
add_dependencies(launch_test qm_test_kernel_good qm_test_kernel_zero_sock qm_test_kernel_no_export
                 qm_test_module_holder)

# A shipped executable built the way the real one is, from the stand-in image
# and modules.
add_library(qm_test_support MODULE testing/modules/test_support.cpp)
target_link_libraries(qm_test_support PRIVATE qm_runtime_abi)
set_target_properties(qm_test_support PROPERTIES
  LIBRARY_OUTPUT_DIRECTORY ${QM_TEST_MODULE_DIR}/support
  PREFIX "" OUTPUT_NAME EThread SUFFIX .qml)
qm_add_shipped_executable(qm_test_shipped_program
  LIBRARIES qm_test_image
  MODULES qm_test_kernel_good qm_test_support)
set_target_properties(qm_test_shipped_program PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${QM_TEST_MODULE_DIR})

qm_test(shipped_program_test
  SOURCES shipped_program_test.cpp
  LIBS qm_payload_writer)
target_compile_definitions(shipped_program_test PRIVATE
  QM_TEST_SHIPPED_PROGRAM="$<TARGET_FILE:qm_test_shipped_program>"
  QM_PROGRAM="$<TARGET_FILE:quillmark>"
  QM_PACK_TOOL="$<TARGET_FILE:quillmark-pack>")
add_dependencies(shipped_program_test qm_test_shipped_program quillmark quillmark-pack)

qm_test(payload_corpus_test SOURCES payload_corpus_test.cpp LIBS qm_payload)
target_compile_definitions(payload_corpus_test PRIVATE
  QM_FUZZ_CORPUS_DIR="${CMAKE_CURRENT_SOURCE_DIR}/fuzz_corpus")

# Any bytes as an executable, fuzzed; seeds from quillmark-pack
# (make_fuzz_corpus.sh), kept beside the inputs that once failed.
qm_fuzz_target(payload_fuzzer
  SOURCES payload_fuzzer.cpp
  LIBS qm_payload
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_corpus)
