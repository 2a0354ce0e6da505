# Runs PROGRAM, which plants a data race, and passes when ThreadSanitizer
# reported exactly that race (the report names every function in WRITERS,
# ";"-separated) and ended the program with its error status (66).
#   cmake -DPROGRAM=<path> -DWRITERS=<f1;f2> -P expect_race_report.cmake
execute_process(COMMAND "${PROGRAM}" RESULT_VARIABLE status
                OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 66)
  message(FATAL_ERROR "expected ThreadSanitizer's status 66, got ${status}:\n${output}")
endif()
string(FIND "${output}" "WARNING: ThreadSanitizer: data race" first)
if(first EQUAL -1)
  message(FATAL_ERROR "no data race reported:\n${output}")
endif()
# The first report, up to its summary line, is the one the program planted.
string(SUBSTRING "${output}" ${first} -1 report)
string(FIND "${report}" "SUMMARY: ThreadSanitizer" summary)
if(NOT summary EQUAL -1)
  string(SUBSTRING "${report}" 0 ${summary} report)
endif()
foreach(writer IN LISTS WRITERS)
  string(FIND "${report}" "${writer}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "the first report does not name ${writer}:\n${output}")
  endif()
endforeach()
