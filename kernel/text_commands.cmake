# The kernel's text and number commands: pure functions, no Qt.
add_library(qm_text_commands STATIC text_commands.cpp)
target_include_directories(qm_text_commands PUBLIC ${PROJECT_SOURCE_DIR})
qm_test(text_commands_test SOURCES text_commands_test.cpp LIBS qm_text_commands)
