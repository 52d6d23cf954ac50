# GoogleTest programs as ctest tests, one per case, and which of them are slow.
#
# A case that takes seconds (a field scan, the field solve of a whole example
# or of an analytic case, every kernel on every layout) belongs to a suite
# whose name ends in "Slow": TEST(FieldScanSlow, ...), or a fixture class
# named so. It carries the label slow beside the program's LABELS, and the
# quick loop (ctest -LE "e2e|package|slow") leaves it out; a program given
# LABELS slow is slow as a whole. Nobody keeps a list of names.
#
#   quorvane_discover_tests(TARGET [gtest_discover_tests options...]
#                           [LABELS label...] [PROPERTIES name value...])
#
# PROPERTIES go to every case, as for gtest_discover_tests (whose own
# PROPERTIES cannot carry a list, hence the labels' own argument); its other
# options go before LABELS and PROPERTIES.
include(GoogleTest)

function(quorvane_discover_tests target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LABELS;PROPERTIES")
    set(cases ${target}_cases)
    gtest_discover_tests(${target} TEST_LIST ${cases} PROPERTIES ${arg_PROPERTIES}
        ${arg_UNPARSED_ARGUMENTS})
    # The cases are known only once the program is built: this runs in
    # ctest, after the discovered cases' own file (the order of the
    # directory's test include files).
    set(labels "${arg_LABELS}")
    set(slow_labels "${arg_LABELS};slow")
    list(REMOVE_DUPLICATES slow_labels)
    set(labelling ${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake)
    file(CONFIGURE OUTPUT ${labelling} CONTENT [=[
foreach(case IN LISTS @cases@)
    if(case MATCHES "^[^.]*Slow\\.")
        set_tests_properties("${case}" PROPERTIES LABELS "@slow_labels@")
    elseif(NOT "@labels@" STREQUAL "")
        set_tests_properties("${case}" PROPERTIES LABELS "@labels@")
    endif()
endforeach()
]=] @ONLY)
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labelling})
endfunction()
