# The runtime's platform layer: code pages, directory search, file operations,
# message queues and the platform-function stand-ins. No Qt here.

add_library(qm_code_page STATIC code_page.cpp gb18030_tables.cpp)
target_link_libraries(qm_code_page PUBLIC qm_result)
qm_test(code_page_test SOURCES code_page_test.cpp LIBS qm_code_page)
if(NOT WIN32)
  # The converters checked against glibc's iconv, the source of their tables.
  qm_test(code_page_iconv_test SOURCES code_page_iconv_test.cpp LIBS qm_code_page)

  # Not a test: run by hand to see what a file name's conversion costs.
  add_executable(code_page_benchmark code_page_benchmark.cpp)
  target_link_libraries(code_page_benchmark PRIVATE qm_code_page
                        benchmark::benchmark benchmark::benchmark_main)
endif()

# Directory search, confined deletion and held folders have POSIX versions
# only, for now; the Windows build has no kernel yet to use them.
if(NOT WIN32)
  add_library(qm_directory_search STATIC directory_search.cpp wildcard.cpp)
  target_link_libraries(qm_directory_search PUBLIC qm_result PRIVATE qm_code_page)
  qm_test(wildcard_test SOURCES wildcard_test.cpp LIBS qm_directory_search)
  qm_test(directory_search_test SOURCES directory_search_test.cpp LIBS qm_directory_search)

  add_library(qm_file_ops STATIC file_ops.cpp)
  target_include_directories(qm_file_ops PUBLIC ${PROJECT_SOURCE_DIR})
  qm_test(file_ops_test SOURCES file_ops_test.cpp LIBS qm_file_ops)

  add_library(qm_folder_handle STATIC folder_handle_posix.cpp)
  target_include_directories(qm_folder_handle PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(qm_folder_handle PUBLIC qm_file_ops)
  qm_test(folder_handle_test SOURCES folder_handle_test.cpp LIBS qm_folder_handle)
endif()

add_library(qm_platform_functions STATIC message_queue.cpp platform_functions.cpp)
target_include_directories(qm_platform_functions PUBLIC ${PROJECT_SOURCE_DIR})
qm_test(message_queue_test SOURCES message_queue_test.cpp LIBS qm_platform_functions)
qm_test(platform_functions_test SOURCES platform_functions_test.cpp LIBS qm_platform_functions)

if(NOT WIN32)
  # Not a test: run by hand to see how the search scales.
  add_executable(directory_search_benchmark directory_search_benchmark.cpp)
  target_link_libraries(directory_search_benchmark PRIVATE qm_directory_search
                        benchmark::benchmark benchmark::benchmark_main)
endif()
