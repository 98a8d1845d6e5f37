# Small helpers so that every subsystem declares its tests and benchmarks the same way.

find_package(benchmark REQUIRED)

# Set by scripts/sanitize.sh: this build runs the tests marked SANITIZE under the sanitizers.
option(ROVUDOVA_SANITIZE "A build of the sanitizer stage (scripts/sanitize.sh)" OFF)

add_custom_target(benchmarks)

# rovudova_add_test(tst_name SOURCES a.cpp ... LIBS lib ... [ENVIRONMENT K=V ...] [TIMEOUT s]
#                   [LABEL unit|quick|e2e] [SANITIZE])
# Every test runs under tests/isolated.sh: a throwaway HOME and XDG folders, so no test can
# read or change the developer's real settings, vault or agent files. The offscreen platform
# is set here, never inside a test.
# LABEL is the test's CTest label, so that `ctest -L unit` runs the quick in-process tests
# alone: `quick` for a Qt Quick test (the default of a test linking Qt6::QuickTest), `e2e` for
# one that runs our programs or a real server as processes of their own (the default of a
# folder that sets ROVUDOVA_TEST_LABEL), `unit` otherwise. SANITIZE: also built and run by
# scripts/sanitize.sh under AddressSanitizer and UBSan, where it carries the label `sanitize`.
function(rovudova_add_test name)
    cmake_parse_arguments(ARG "SANITIZE" "TIMEOUT;LABEL" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_compile_definitions(${name} PRIVATE
        ROVUDOVA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        ROVUDOVA_BINARY_DIR="${CMAKE_BINARY_DIR}"
        ROVUDOVA_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/fixtures")
    add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/tests/isolated.sh $<TARGET_FILE:${name}>)
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    if(NOT ARG_LABEL)
        if(Qt6::QuickTest IN_LIST ARG_LIBS)
            set(ARG_LABEL quick)
        elseif(ROVUDOVA_TEST_LABEL)
            set(ARG_LABEL ${ROVUDOVA_TEST_LABEL})
        else()
            set(ARG_LABEL unit)
        endif()
    endif()
    if(NOT ARG_LABEL MATCHES "^(unit|quick|e2e)$")
        message(FATAL_ERROR "rovudova_add_test(${name}): LABEL is unit, quick or e2e, not ${ARG_LABEL}")
    endif()
    set(labels ${ARG_LABEL})
    if(ARG_SANITIZE AND ROVUDOVA_SANITIZE)
        list(APPEND labels sanitize)
    endif()
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${ARG_TIMEOUT}
        LABELS "${labels}"
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software;${ARG_ENVIRONMENT}")
endfunction()

# rovudova_add_benchmark(bench_name SOURCES a.cpp ... LIBS lib ...)
# Benchmarks are built with everything (so they never rot) but only run by `make bench`.
function(rovudova_add_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE benchmark::benchmark ${ARG_LIBS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
    target_compile_definitions(${name} PRIVATE ROVUDOVA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    add_dependencies(benchmarks ${name})
endfunction()
