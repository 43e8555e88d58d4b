# Creates DATABASE from SCHEMA with the sqlite3 command, unless it already exists.
if(NOT EXISTS ${DATABASE})
  find_program(SQLITE3 sqlite3 REQUIRED)
  # The schema's journal-mode pragma prints the mode ("wal"): only errors are shown.
  execute_process(COMMAND ${SQLITE3} ${DATABASE} INPUT_FILE ${SCHEMA} RESULT_VARIABLE result
    OUTPUT_QUIET ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    file(REMOVE ${DATABASE})
    message(FATAL_ERROR "Could not create ${DATABASE} from ${SCHEMA}: ${errors}")
  endif()
endif()
