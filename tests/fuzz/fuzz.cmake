# Fuzz targets of the storage library (tests/fuzz/CMakeLists.txt), built with
# clang++ as a project of their own at build time, and short fuzzing runs of
# each target as ctest tests labelled "fuzz". Included from the top-level
# CMakeLists.txt after enable_testing().
#
# Each test fuzzes one target for QM_FUZZ_SECONDS, starting from the committed
# corpus in tests/fuzz/corpus/<target> plus what earlier runs found; new corpus
# entries and any crashing input go to <build>/fuzz/corpus/<target> and
# <build>/fuzz/artifacts/<target>. Any finding makes libFuzzer exit non-zero
# and fails the test.
if(NOT QM_BUILD_FUZZ)
    return()
endif()

find_program(QM_FUZZ_CXX NAMES clang++ clang++-16 clang++-15 clang++-14 DOC "clang++ used for the fuzz targets")
if(NOT QM_FUZZ_CXX)
    message(NOTICE "QM_BUILD_FUZZ: clang++ not found; the fuzz targets and tests are left out")
    return()
endif()

# clang++ alone is not enough: libFuzzer and the sanitizer runtimes come in a
# separate package on some systems. Probe once per compiler.
if(NOT QM_FUZZ_PROBED_CXX STREQUAL QM_FUZZ_CXX)
    set(probe_dir ${CMAKE_BINARY_DIR}/CMakeFiles/qm_fuzz_probe)
    file(WRITE ${probe_dir}/probe.cpp
         "#include <cstddef>\n#include <cstdint>\n"
         "extern \"C\" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }\n")
    execute_process(
        COMMAND ${QM_FUZZ_CXX} -fsanitize=fuzzer,address,undefined probe.cpp -o probe
        WORKING_DIRECTORY ${probe_dir}
        RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)
    if(probe_result EQUAL 0)
        set(QM_FUZZ_WORKS ON CACHE INTERNAL "clang++ links libFuzzer and the sanitizers")
    else()
        set(QM_FUZZ_WORKS OFF CACHE INTERNAL "clang++ links libFuzzer and the sanitizers")
    endif()
    set(QM_FUZZ_PROBED_CXX ${QM_FUZZ_CXX} CACHE INTERNAL "compiler QM_FUZZ_WORKS was probed for")
endif()
if(NOT QM_FUZZ_WORKS)
    message(NOTICE "QM_BUILD_FUZZ: ${QM_FUZZ_CXX} cannot link -fsanitize=fuzzer,address,undefined "
                   "(libclang-rt-dev missing?); the fuzz targets and tests are left out")
    return()
endif()

set(QM_FUZZ_SECONDS 20 CACHE STRING "How long each ctest fuzz test runs its target, in seconds")

include(ExternalProject)
set(QM_FUZZ_TARGETS lzrw_decompress stream_load container_load lzrw_roundtrip ebook_load
    stored_items inifile_parse)
set(QM_FUZZ_BINARY_DIR ${CMAKE_BINARY_DIR}/fuzz)
set(fuzz_executables)
foreach(name IN LISTS QM_FUZZ_TARGETS)
    list(APPEND fuzz_executables ${QM_FUZZ_BINARY_DIR}/fuzz_${name})
endforeach()

# BUILD_ALWAYS: the sub-build tracks its own sources, including storage/*.cpp,
# so it is entered on every build and does nothing when all is up to date.
ExternalProject_Add(qm_fuzz
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/tests/fuzz
    BINARY_DIR ${QM_FUZZ_BINARY_DIR}
    PREFIX ${CMAKE_BINARY_DIR}/fuzz-project
    CMAKE_ARGS -DCMAKE_CXX_COMPILER=${QM_FUZZ_CXX}
    CMAKE_CACHE_ARGS -DCMAKE_PREFIX_PATH:STRING=${CMAKE_PREFIX_PATH}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${fuzz_executables}
)

foreach(name IN LISTS QM_FUZZ_TARGETS)
    add_test(NAME fuzz.${name}
        COMMAND ${QM_FUZZ_BINARY_DIR}/fuzz_${name}
            -max_total_time=${QM_FUZZ_SECONDS}
            -timeout=10
            -rss_limit_mb=2048
            -print_final_stats=1
            -create_missing_dirs=1
            -artifact_prefix=${QM_FUZZ_BINARY_DIR}/artifacts/${name}/
            ${QM_FUZZ_BINARY_DIR}/corpus/${name}
            ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/${name})
    math(EXPR fuzz_timeout "${QM_FUZZ_SECONDS} * 2 + 60")
    set_tests_properties(fuzz.${name} PROPERTIES
        LABELS fuzz
        TIMEOUT ${fuzz_timeout}
        ENVIRONMENT "UBSAN_OPTIONS=print_stacktrace=1")
endforeach()
