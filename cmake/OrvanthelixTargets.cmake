# Helpers that give every target of the project the same flags.

# With clang: coverage for libFuzzer in every target (the fuzz targets in tests/fuzz).
option(ORVANTHELIX_FUZZ "Instrument for libFuzzer and build the fuzz targets (clang only)" OFF)
# The test build links the project's libraries as shared objects: as static
# archives every one of the several hundred test executables would carry its
# own sanitised copy of each library it uses, tens of gigabytes in all.
option(ORVANTHELIX_SHARED_LIBRARIES "Build the libraries of src/ as shared libraries" OFF)

function(orv_apply_flags target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    if(ORVANTHELIX_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    target_compile_definitions(${target} PRIVATE QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
    if(ORVANTHELIX_SANITIZE)
        target_compile_options(${target} PRIVATE
            -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
        target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    endif()
    if(ORVANTHELIX_FUZZ)
        target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
    endif()
endfunction()

# orv_add_library(<area> SOURCES ... [DEPENDS ...])
# A library "orvanthelix-<area>", static unless ORVANTHELIX_SHARED_LIBRARIES;
# headers are included by path from src/.
# The libraries of src/ keep to the rows of cmake/LibraryGraph.cmake.
function(orv_add_library area)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    set(target orvanthelix-${area})
    if(ORVANTHELIX_SHARED_LIBRARIES)
        add_library(${target} SHARED ${ARG_SOURCES})
    else()
        add_library(${target} STATIC ${ARG_SOURCES})
    endif()
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
    orv_apply_flags(${target})
    file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}/src" "${CMAKE_CURRENT_SOURCE_DIR}")
    if(NOT folder MATCHES "^\\.\\.")
        set_property(GLOBAL APPEND PROPERTY ORV_LIBRARY_AREAS ${area})
        set_property(GLOBAL PROPERTY ORV_LIBRARY_FOLDER_${area} "${folder}")
    endif()
endfunction()

# orv_add_executable(<target> SOURCES ... [DEPENDS ...])
function(orv_add_executable target)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    add_executable(${target} ${ARG_SOURCES})
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${target} PRIVATE ${ARG_DEPENDS})
    orv_apply_flags(${target})
    if(ORVANTHELIX_SANITIZE)
        target_sources(${target} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/AsanDefaultOptions.cpp")
    endif()
endfunction()

# orv_add_test(<name> SOURCES ... [DEPENDS ...] [LABELS ...] [ENVIRONMENT ...] [TIMEOUT s]
#              [X11] [EXECUTABLE <test target>])
# A Qt Test executable registered with CTest. Tests run headless on the
# offscreen platform with the fixed ground of the test-support library.
# X11 tests run on Qt's xcb platform on a private X server with a window
# manager (tests/support/run-under-xvfb.sh) and carry the label "x11".
# EXECUTABLE runs an already declared test target once more, for example
# under another server configuration given in ENVIRONMENT.
function(orv_add_test name)
    cmake_parse_arguments(ARG "X11" "TIMEOUT;EXECUTABLE" "SOURCES;DEPENDS;LABELS;ENVIRONMENT;COMMAND_PREFIX" ${ARGN})
    if(ARG_EXECUTABLE)
        set(target ${ARG_EXECUTABLE})
    else()
        set(target test_${name})
        orv_add_executable(${target} SOURCES ${ARG_SOURCES} DEPENDS orvanthelix-test-support Qt6::Test ${ARG_DEPENDS})
    endif()
    set(platform offscreen)
    if(ARG_X11)
        set(platform xcb)
        list(APPEND ARG_LABELS x11)
        if(NOT ARG_COMMAND_PREFIX)
            set(ARG_COMMAND_PREFIX "${PROJECT_SOURCE_DIR}/tests/support/run-under-xvfb.sh")
        endif()
    endif()
    add_test(NAME ${name} COMMAND ${ARG_COMMAND_PREFIX} $<TARGET_FILE:${target}>)
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=${platform};ORVANTHELIX_SOURCE_DIR=${PROJECT_SOURCE_DIR};${ARG_ENVIRONMENT}")
    if(ARG_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
endfunction()

# orv_add_benchmark(<name> SOURCES ... [DEPENDS ...])
# A Google Benchmark executable; built by default, never run by CI.
function(orv_add_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    orv_add_executable(bench_${name} SOURCES ${ARG_SOURCES} DEPENDS benchmark::benchmark ${ARG_DEPENDS})
endfunction()
