# Runs one fuzz target: fixed seed, fixed number of runs, new inputs kept in a
# scratch folder so the committed seed corpus stays as it is.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/new)
# Targets that save files do it at every run: keep their data folder in
# memory where the machine offers it, so the runs are not bound by fsync.
# The folder is named after the build's work folder too: two checkouts
# fuzzing at once must not rewrite each other's files (a mapped file cut
# short under a running target kills it).
get_filename_component(target_name ${FUZZER} NAME)
string(MD5 work_hash ${WORK})
string(SUBSTRING ${work_hash} 0 12 work_hash)
if(IS_DIRECTORY /dev/shm)
  set(data /dev/shm/kvxfuzz-${target_name}-${work_hash})
else()
  set(data ${WORK}/data)
endif()
file(REMOVE_RECURSE ${data})
file(MAKE_DIRECTORY ${data})
set(ENV{KVX_DATA_DIR} ${data})
execute_process(
  COMMAND ${FUZZER} -seed=1 -runs=${RUNS} -max_len=65536 -timeout=10 -rss_limit_mb=2048
          -artifact_prefix=${WORK}/ ${WORK}/new ${CORPUS}
  RESULT_VARIABLE rc)
file(REMOVE_RECURSE ${data})
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "fuzzer ${FUZZER} failed with ${rc}; see the artifact in ${WORK}")
endif()
