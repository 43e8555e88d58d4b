# Lays out build/program: the executables (built there), data/data.mdb made from
# data/schema.sql when absent, and an empty DownLoad folder.
set(ZELVANO_SCHEMA ${CMAKE_SOURCE_DIR}/data/schema.sql)
set(ZELVANO_PROGRAM_DIR ${CMAKE_BINARY_DIR}/program)
add_custom_target(program_folder ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZELVANO_PROGRAM_DIR}/data ${ZELVANO_PROGRAM_DIR}/DownLoad
  COMMAND ${CMAKE_COMMAND} -DSCHEMA=${ZELVANO_SCHEMA} -DDATABASE=${ZELVANO_PROGRAM_DIR}/data/data.mdb
          -P ${CMAKE_SOURCE_DIR}/cmake/CreateDatabase.cmake
  COMMENT "Laying out the program folder"
  VERBATIM)
