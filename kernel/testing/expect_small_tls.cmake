# Passes when MODULE's block of thread-local data fits the room the loader
# keeps for the static thread-local data of modules loaded later (glibc's
# optional static TLS, 512 bytes by default). There, every reach of the
# kernel's thread-local data (the heap's kept blocks on each allocation and
# release, the file commands' state on each query) is a fixed offset; a
# bigger block sends each reach through the loader's lookup.
#   cmake -DREADELF=<readelf> -DMODULE=<path> -P expect_small_tls.cmake
execute_process(COMMAND "${READELF}" -lW "${MODULE}" RESULT_VARIABLE status
                OUTPUT_VARIABLE headers ERROR_VARIABLE headers)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${READELF} failed on ${MODULE}:\n${headers}")
endif()
# Type, offset, virtual and physical address, file size, memory size.
string(REGEX MATCH "\n *TLS +0x[0-9a-f]+ +0x[0-9a-f]+ +0x[0-9a-f]+ +0x[0-9a-f]+ +0x([0-9a-f]+)"
       tls "${headers}")
if(NOT tls)
  return()
endif()
math(EXPR bytes "0x${CMAKE_MATCH_1}")
if(bytes GREATER 512)
  message(FATAL_ERROR "${MODULE} holds ${bytes} bytes of thread-local data, more than the "
                      "loader's static room of 512: keep large per-thread state on the heap")
endif()
