# Installs the build into a scratch prefix, copies the prefix elsewhere and removes the original,
# then starts the copy headless from an empty working folder: it must find its own assets, reach
# the menu scene and save into the data folder, never into the prefix. Also checks the launcher
# entry (desktop-file-validate), the icons' sizes and --version.
#   cmake -DBUILD=<build dir> -P run_install.cmake
# The scratch folder is outside the build folder: a game run from inside it counts as a development
# build and may use the source tree's assets. It is kept when the test fails.
function(fail)
  message(FATAL_ERROR "install: ${ARGV} (files in ${OUT})")
endfunction()

set(tmp $ENV{TMPDIR})
if(NOT tmp)
  set(tmp /tmp)
endif()
string(RANDOM LENGTH 10 tag)
set(OUT ${tmp}/wakeline-install-${tag})
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT}/elsewhere ${OUT}/xdg ${OUT}/home)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${OUT}/prefix
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  fail("cmake --install failed (${rc}): ${err}")
endif()
foreach(f bin/wakeline share/wakeline/assets/build.json share/applications/net.wakeline.wakeline.desktop
          share/metainfo/net.wakeline.wakeline.metainfo.xml share/man/man6/wakeline.6.gz share/doc/wakeline/copyright)
  if(NOT EXISTS ${OUT}/prefix/${f})
    fail("${f} is not installed")
  endif()
endforeach()

# The copy is the only game left: nothing can fall back on the original prefix.
file(COPY ${OUT}/prefix/ DESTINATION ${OUT}/moved/games/wakeline)
file(REMOVE_RECURSE ${OUT}/prefix)
set(root ${OUT}/moved/games/wakeline)
set(game ${root}/bin/wakeline)
file(GLOB_RECURSE before RELATIVE ${root} ${root}/*)

# Each icon is a PNG of its size (width and height from the IHDR chunk).
foreach(size 16 32 48 64 128 256)
  set(icon ${root}/share/icons/hicolor/${size}x${size}/apps/wakeline.png)
  if(NOT EXISTS ${icon})
    fail("no ${size}x${size} icon")
  endif()
  file(READ ${icon} head LIMIT 24 HEX)
  math(EXPR want "${size}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING ${want} 2 -1 want)
  string(LENGTH ${want} n)
  while(n LESS 8)
    string(PREPEND want 0)
    math(EXPR n "${n} + 1")
  endwhile()
  if(NOT head MATCHES "^89504e470d0a1a0a0000000d49484452${want}${want}$")
    fail("${icon} is not a ${size}x${size} PNG (${head})")
  endif()
endforeach()

find_program(VALIDATE desktop-file-validate)
if(NOT VALIDATE)
  fail("desktop-file-validate is missing (tools/install-deps installs desktop-file-utils)")
endif()
execute_process(COMMAND ${VALIDATE} ${root}/share/applications/net.wakeline.wakeline.desktop RESULT_VARIABLE rc
                OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0 OR out)
  fail("desktop-file-validate: ${out}")
endif()

set(env ${CMAKE_COMMAND} -E env XDG_DATA_HOME=${OUT}/xdg HOME=${OUT}/home SDL_AUDIODRIVER=dummy)
execute_process(COMMAND ${env} ${game} --version WORKING_DIRECTORY ${OUT}/elsewhere RESULT_VARIABLE rc
                OUTPUT_VARIABLE version)
if(NOT rc EQUAL 0 OR NOT version MATCHES "^wakeline [0-9]+\\.[0-9]+\\.[0-9]+( \\([0-9a-f]+(-dirty)?\\))?\n$")
  fail("--version gave ${rc}: '${version}'")
endif()

execute_process(COMMAND ${env} ${game} --headless --quiet --seconds 3 --trace ${OUT}/trace.jsonl
                WORKING_DIRECTORY ${OUT}/elsewhere RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  fail("the installed game exited with ${rc}: ${err}")
endif()
file(READ ${OUT}/trace.jsonl trace)
if(NOT trace MATCHES "\"type\":\"scene\",\"name\":\"home\"")
  fail("the installed game did not reach the home scene:\n${trace}")
endif()
if(NOT EXISTS ${OUT}/xdg/wakeline/prefs.db)
  fail("the installed game did not save into its data folder")
endif()
file(GLOB_RECURSE after RELATIVE ${root} ${root}/*)
if(NOT before STREQUAL after)
  fail("the game wrote into its install folder")
endif()
file(GLOB left ${OUT}/elsewhere/*)
if(left)
  fail("the game wrote into its working folder: ${left}")
endif()

# Without its assets the copy says where it looked; it never borrows the source tree's.
file(REMOVE_RECURSE ${root}/share/wakeline/assets)
execute_process(COMMAND ${env} ${game} --headless --quiet --seconds 1 WORKING_DIRECTORY ${OUT}/elsewhere
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 2 OR NOT err MATCHES "no assets folder found \\(looked in [^)]*share/wakeline/assets\\)")
  fail("without assets: exit ${rc}, '${err}'")
endif()

file(REMOVE_RECURSE ${OUT})
