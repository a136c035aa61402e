# Runs one end-to-end page: zezo-host.exe with the real plug-in, the notification library
# stand-in and the message-center stand-in as separate processes, under Wine.
#   -DHOST=zezo-host.exe (in build/bin or a fixture folder)  -DBIN=build/bin  -DPAGE=page.js
#   -DRUN_DIR=a fresh folder for this test's files  -DWINE_RUN=tools/wine-run.sh
#   -DENV=NAME=value@@...  -DEXPECT=re1@@re2  -DREJECT=re  (<NL> in a regex is a line end)
#   -DPAGE_TIMEOUT=seconds the page may run (default 90)
# No message center may run before or after the page, whatever the page did: each is asked
# to quit until none answers.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/check_output.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/wine_helpers.cmake)
string(REPLACE "@@" ";" env "${ENV}")
if(NOT PAGE_TIMEOUT)
  set(PAGE_TIMEOUT 90)
endif()

quit_message_centers(${BIN})
file(REMOVE_RECURSE "${RUN_DIR}")
file(MAKE_DIRECTORY "${RUN_DIR}")
windows_path(run_dir_w "${RUN_DIR}")
windows_path(bin_w "${BIN}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env
          "ZEZO_MC_TRANSCRIPT=${run_dir_w}\\transcript.txt" "ZEZO_MC_LIFETIME=120"
          "ZEZO_E2E_RUN=${run_dir_w}" "ZEZO_E2E_BIN=${bin_w}" ${env}
          ${WINE_RUN} ${HOST} --timeout ${PAGE_TIMEOUT} ${PAGE}
  RESULT_VARIABLE status OUTPUT_FILE "${RUN_DIR}/stdout.txt" ERROR_FILE "${RUN_DIR}/stderr.txt")
# Files rather than pipes: a message center the page started may hold on to its parent's
# output; waiting for a pipe's end would then wait for the message center.
quit_message_centers(${BIN})
file(READ "${RUN_DIR}/stdout.txt" out)
file(READ "${RUN_DIR}/stderr.txt" err)

set(transcript "(none)\n")
if(EXISTS "${RUN_DIR}/transcript.txt")
  file(READ "${RUN_DIR}/transcript.txt" transcript LIMIT 20000)
endif()
zezo_check_output("${status}" 0 "${out}" "${err}" "--- transcript ---\n${transcript}")
message("${out}")
