# The replay driver walks folders inside folders and hands an empty file to the
# target as an input of size 0 (the sanitized build aborts on a null pointer
# passed on to fwrite):
#   cmake -DTARGET=<fuzz target> -DINPUT=<a corpus file> -DWORK=<scratch> -P replay_test.cmake
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/corpus/sub/deeper")
file(WRITE "${WORK}/corpus/empty" "")
file(WRITE "${WORK}/corpus/sub/deeper/empty" "")
configure_file("${INPUT}" "${WORK}/corpus/sub/input" COPYONLY)
execute_process(COMMAND "${TARGET}" "${WORK}/corpus" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the replay failed (${rc}):\n${out}${err}")
endif()
if(NOT out MATCHES "replayed 3 inputs")
  message(FATAL_ERROR "expected the three files of the nested folders replayed, got:\n${out}${err}")
endif()
file(REMOVE_RECURSE "${WORK}")
