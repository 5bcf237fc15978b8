# Writes the source of wl::VersionText() (src/app/Version.h) at build time, so the commit it names
# is the one built, not the one configured. The file is rewritten only when its text changes.
#   cmake -DSRC=<source dir> -DVERSION=<x.y.z> -DOUT=<file.cpp> -P tools/write-version.cmake
set(text "${VERSION}")
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SRC} describe --always --dirty --abbrev=7 --exclude=*
                  OUTPUT_VARIABLE commit RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(rc EQUAL 0 AND commit)
    set(text "${VERSION} (${commit})")
  endif()
endif()
set(code "// Written by tools/write-version.cmake.\n#include \"app/Version.h\"\n\nnamespace wl {\n\nconst char* VersionText() { return \"${text}\"; }\n\n}  // namespace wl\n")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT old STREQUAL code)
  file(WRITE ${OUT} "${code}")
endif()
