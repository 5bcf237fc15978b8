# Runs one scripted race from a seeded store and checks its whole trace against the committed one:
# the regression check for changes that must not alter behaviour.
# -DWAKELINE= -DSRC= -DOUT= -DNAME= -DMODE= -DLEVEL=
set(data ${OUT}/${NAME}_data)
file(MAKE_DIRECTORY ${OUT})
file(REMOVE_RECURSE ${data})
foreach(kv "Mode=${MODE}" "CurrentLevel=${LEVEL}" "Coins=1000" "LevelsUnlockedWaypoints=3" "LevelsUnlockedRacing=5")
  string(REPLACE "=" ";" kv "${kv}")
  list(GET kv 0 key)
  list(GET kv 1 value)
  execute_process(COMMAND ${WAKELINE} prefs set ${key} ${value} --int --data-dir ${data}
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "seeding ${key} failed with ${rc}")
  endif()
endforeach()
set(trace ${OUT}/${NAME}.jsonl)
execute_process(
  COMMAND ${WAKELINE} --headless --quiet --autopilot --scene game --data-dir ${data}
          --script ${SRC}/tests/traces/${NAME}.json --trace ${trace} --seconds 130
          --config ${SRC}/tests/scripts/offline.json
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "wakeline exited with ${rc}")
endif()
file(READ ${trace} got)
file(READ ${SRC}/tests/traces/${NAME}.expected.jsonl want)
if(NOT got STREQUAL want)
  execute_process(COMMAND diff ${SRC}/tests/traces/${NAME}.expected.jsonl ${trace} OUTPUT_VARIABLE d)
  string(SUBSTRING "${d}" 0 4000 d)
  message(FATAL_ERROR "${NAME}: the trace differs from tests/traces/${NAME}.expected.jsonl:\n${d}")
endif()
