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

# zvsrun: the developer and test command that compiles and runs one script.
add_executable(zvsrun ${CMAKE_CURRENT_SOURCE_DIR}/tools/zvsrun/zvsrun_main.cpp)
target_link_libraries(zvsrun PRIVATE zv_scripthost)
