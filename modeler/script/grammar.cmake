# The zvScript scanner and parser are generated at build time by Debian's
# flex and bison (tools/apt-packages.txt) into the build tree and added to
# zv_script beside the sources its folder glob finds.
find_package(BISON 3.0 REQUIRED)
find_package(FLEX 2.6 REQUIRED)

set(_zvs_gen ${CMAKE_CURRENT_BINARY_DIR}/modeler/script)
file(MAKE_DIRECTORY ${_zvs_gen})
# The grammar's %expect makes any conflict beyond the dangling else an error;
# a test checks with -Wcounterexamples that the one left is that one.
set(_zvs_grammar ${CMAKE_CURRENT_SOURCE_DIR}/modeler/script/zvsgram.y)
bison_target(zvsGrammar ${_zvs_grammar} ${_zvs_gen}/zvsgram.cpp
  DEFINES_FILE ${_zvs_gen}/zvsgram.hpp
  COMPILE_FLAGS "-Wall")
flex_target(zvsScanner ${CMAKE_CURRENT_SOURCE_DIR}/modeler/script/zvscan.l ${_zvs_gen}/zvslexer.cpp)
add_flex_bison_dependency(zvsScanner zvsGrammar)

target_sources(zv_script PRIVATE ${BISON_zvsGrammar_OUTPUTS} ${FLEX_zvsScanner_OUTPUTS})
target_include_directories(zv_script PUBLIC ${_zvs_gen})
# Generated code: its own idioms (comparisons of signed and unsigned sizes,
# unused helpers) are not ours to change.
set_source_files_properties(${BISON_zvsGrammar_OUTPUTS} ${FLEX_zvsScanner_OUTPUTS}
  PROPERTIES COMPILE_OPTIONS "-Wno-sign-compare;-Wno-unused-function;-Wno-unused-parameter")

if(ZV_TESTS)
  add_test(NAME zvs_grammar_conflicts
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/script/grammar_conflicts.sh ${BISON_EXECUTABLE} ${_zvs_grammar})
endif()

# A program that runs one script and exits carries the C++ runtime in itself:
# loading and relocating libstdc++ at every start cost it about 40 page faults
# and 1.6 million instructions, more than compiling a short script.  Left
# shared where the sanitizers or the fuzzer link their own runtimes.
function(zv_script_runner target)
  if(NOT ZV_SANITIZE AND NOT ZV_FUZZ)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()

# zvsrun: the developer and test command that compiles and runs one script.
add_executable(zvsrun ${CMAKE_CURRENT_SOURCE_DIR}/tools/zvsrun/zvsrun_main.cpp)
target_link_libraries(zvsrun PRIVATE zv_scripthost)
zv_script_runner(zvsrun)
