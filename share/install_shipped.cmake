# Installs the shipped program: the launcher stripped, then the runtime
# modules, stripped too, packed in as its payload. Set by the install rules:
# QM_SHIPPED, QM_PACK, QM_MODULE_FILES, QM_STRIP, QM_WORK.
set(destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/quillmark")
file(REMOVE_RECURSE "${QM_WORK}")
file(MAKE_DIRECTORY "${QM_WORK}" "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin")
execute_process(COMMAND "${QM_STRIP}" --strip-all -o "${QM_WORK}/quillmark" "${QM_SHIPPED}"
                COMMAND_ERROR_IS_FATAL ANY)
set(stripped_modules "")
foreach(module IN LISTS QM_MODULE_FILES)
  get_filename_component(name "${module}" NAME)
  execute_process(COMMAND "${QM_STRIP}" --strip-unneeded -o "${QM_WORK}/${name}" "${module}"
                  COMMAND_ERROR_IS_FATAL ANY)
  list(APPEND stripped_modules "${QM_WORK}/${name}")
endforeach()
message(STATUS "Installing: ${destination}")
execute_process(COMMAND "${QM_PACK}" --output "${destination}" "${QM_WORK}/quillmark"
                        ${stripped_modules}
                COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE_RECURSE "${QM_WORK}")
