# Runs one fuzz target: fixed seed, fixed number of runs, new inputs kept in a
# scratch folder so the committed seed corpus stays as it is.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/new)
# Each fuzz process makes its own data folder (fuzzdata.cpp).
execute_process(
  COMMAND ${FUZZER} -seed=1 -runs=${RUNS} -max_len=65536 -timeout=10 -rss_limit_mb=2048
          -artifact_prefix=${WORK}/ ${WORK}/new ${CORPUS}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "fuzzer ${FUZZER} failed with ${rc}; see the artifact in ${WORK}")
endif()
