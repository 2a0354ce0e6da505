# The support-library modules, each "<name>.qml" beside the kernel module.
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets)
find_package(Threads REQUIRED)

function(qm_support_module name)
  add_library(${name} MODULE ${ARGN})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE Qt6::Widgets Threads::Threads)
  # A thread the module started may still be leaving its code when the run
  # ends: the module stays mapped once loaded.
  qm_stay_loaded(${name})
  set_target_properties(${name} PROPERTIES
    OUTPUT_NAME ${name} PREFIX "" SUFFIX ".qml"
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()

qm_support_module(EThread ethread.cpp)
qm_support_module(edroptarget edroptarget.cpp drop_filter.cpp)
qm_support_module(iext iext.cpp)

qm_test(support_ethread_test SOURCES ethread_test.cpp LIBS qm_kernel_testing)
add_dependencies(support_ethread_test EThread edroptarget iext)
