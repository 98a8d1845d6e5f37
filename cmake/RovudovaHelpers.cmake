# Small helpers so that every subsystem declares its tests and benchmarks the same way.

find_package(benchmark REQUIRED)

add_custom_target(benchmarks)

# rovudova_add_test(tst_name SOURCES a.cpp ... LIBS lib ... [ENVIRONMENT K=V ...] [TIMEOUT s])
# Every test runs under tests/isolated.sh: a throwaway HOME and XDG folders, so no test can
# read or change the developer's real settings, vault or agent files. The offscreen platform
# is set here, never inside a test.
function(rovudova_add_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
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
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${ARG_TIMEOUT}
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
