# Runs zezo-host.exe once under Wine and checks its exit status and output.
#   -DHOST=exe -DWINE_RUN=tools/wine-run.sh -DARGS=a@@b -DEXIT=n
#   -DEXPECT=re1@@re2 (each must match stdout+stderr)  -DREJECT=re (must not match)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/check_output.cmake)
string(REPLACE "@@" ";" args "${ARGS}")
execute_process(COMMAND ${WINE_RUN} ${HOST} ${args}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
zezo_check_output("${status}" "${EXIT}" "${out}" "${err}" "")
