# Runs the sample scene with the sample script and checks the trace it writes.
file(MAKE_DIRECTORY ${OUT})
file(REMOVE_RECURSE ${OUT}/data)
execute_process(
  COMMAND ${WAKELINE} --headless --quiet --assets ${SRC}/tests/sample --data-dir ${OUT}/data
          --script ${SRC}/tests/sample/script.json --trace ${OUT}/trace.jsonl --seconds 6
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "wakeline exited with ${rc}")
endif()
file(READ ${OUT}/trace.jsonl trace)
file(READ ${SRC}/tests/sample/expected.jsonl expected)
if(NOT trace STREQUAL expected)
  message(FATAL_ERROR "trace differs from tests/sample/expected.jsonl:\n${trace}")
endif()
