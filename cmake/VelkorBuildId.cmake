# Writes OUT (a header defining VELKOR_BUILD_ID) from the checked-out commit, and rewrites it only
# when the id changed, so a build that did not move keeps its objects. Run at every build by the
# replay library (a recording names the build that made it).
execute_process(COMMAND git -C ${SOURCE_DIR} rev-parse --short=12 HEAD
                OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
if(failed OR commit STREQUAL "")
    set(commit "unknown")
endif()
execute_process(COMMAND git -C ${SOURCE_DIR} status --porcelain --untracked-files=no
                OUTPUT_VARIABLE changes OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT changes STREQUAL "")
    set(commit "${commit}-modified")
endif()
set(text "#pragma once\n#define VELKOR_BUILD_ID \"${VERSION}-${commit}\"\n")
if(EXISTS ${OUT})
    file(READ ${OUT} old)
else()
    set(old "")
endif()
if(NOT old STREQUAL text)
    file(WRITE ${OUT} "${text}")
endif()
