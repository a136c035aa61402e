# Shared by the CMake scripts that drive programs under Wine (tests/e2e, tests/install).
#   windows_path(out path)           the path as Wine's programs see it (drive Z: is the root)
#   quit_message_centers(bin)        asks message-center stand-ins to quit until none answers
# WINE_RUN must name tools/wine-run.sh.
include_guard(GLOBAL)

function(windows_path out path)
  string(REPLACE "/" "\\" path "${path}")
  set(${out} "Z:${path}" PARENT_SCOPE)
endfunction()

function(quit_message_centers bin)
  foreach(attempt RANGE 20)
    execute_process(COMMAND ${WINE_RUN} ${bin}/message-center.exe --quit
                    RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
    if(status EQUAL 1)  # none running
      return()
    endif()
  endforeach()
  message(WARNING "a message center is still running")
endfunction()
