# cmake -DPROJECT_SOURCE_DIR=<checkout> -DWORK_DIR=<scratch folder> -P layout_checks.cmake
cmake_minimum_required(VERSION 3.25)
include("${PROJECT_SOURCE_DIR}/cmake/LibraryGraph.cmake")

set(failures "")

# The link check: "<area>|<links, comma-separated>|<expected fault, empty for none>".
foreach(case
        "editor|document,capture,video-widgets|"
        "archive|video-model,foundation|"
        "program|platform-windows,mainwindow|"
        "editor|archive|orvanthelix-editor (row 5.4) links orvanthelix-archive (row 5.4), which is not below it"
        "document|app|orvanthelix-document (row 1) links orvanthelix-app (row 2), which is not below it"
        "mainwindow|platform-windows|links orvanthelix-platform-windows (row 8), which is not below it"
        "foundation|foundation|links orvanthelix-foundation (row 0), which is not below it"
        "editor|capture,platform-os|orvanthelix-editor must never link orvanthelix-platform-os"
        "archive|capture-identity|orvanthelix-archive must never link orvanthelix-capture-identity"
        "nowhere|document|orvanthelix-nowhere has no row"
        "capture|elsewhere|orvanthelix-elsewhere has no row")
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 area)
    list(GET fields 1 links)
    list(LENGTH fields count)
    set(expected "")
    if(count GREATER 2)
        list(GET fields 2 expected)
    endif()
    string(REPLACE "," ";" links "${links}")
    orv_library_link_faults("${area}" "${links}" faults)
    if(expected STREQUAL "" AND faults)
        list(APPEND failures "${area} -> ${links}: unexpected fault \"${faults}\"")
    elseif(NOT expected STREQUAL "")
        string(FIND "${faults}" "${expected}" found)
        list(LENGTH faults fault_count)
        if(found EQUAL -1 OR NOT fault_count EQUAL 1)
            list(APPEND failures "${area} -> ${links}: expected \"${expected}\", got \"${faults}\"")
        endif()
    endif()
endforeach()

# The include check over a small tree: capture/identity is a library of its
# own inside capture's folder, and headers without a library folder are not
# checked.
file(REMOVE_RECURSE "${WORK_DIR}")
file(WRITE "${WORK_DIR}/library-folders.txt"
    "editor=editor,document\ndocument=document\nplatform/os=platform/os\n"
    "capture=capture\ncapture/identity=capture/identity\n")
file(WRITE "${WORK_DIR}/src/editor/View.cpp"
    "#include \"editor/View.h\"\n\n#include \"document/Doc.h\"\n  #  include \"platform/os/Clock.h\" // the clock\n"
    "#include \"ui_View.h\"\n#include \"generated/Thing.h\"\n#include <QWidget>\n")
file(WRITE "${WORK_DIR}/src/capture/Panel.h" "#pragma once\n#include \"capture/identity/Id.h\"\n")
file(WRITE "${WORK_DIR}/src/capture/identity/Id.cpp" "#include \"capture/identity/Id.h\"\n#include \"capture/Panel.h\"\n")
file(WRITE "${WORK_DIR}/src/document/Doc.cpp" "#include \"document/Doc.h\"\n")

function(check_includes out_result out_output)
    execute_process(
        COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${WORK_DIR}/src" "-DFOLDERS=${WORK_DIR}/library-folders.txt"
                -P "${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake"
        RESULT_VARIABLE result
        ERROR_VARIABLE output)
    set(${out_result} "${result}" PARENT_SCOPE)
    set(${out_output} "${output}" PARENT_SCOPE)
endfunction()

check_includes(result output)
string(REGEX MATCHALL "[^\n]* includes [^\n]*" reported "${output}")
set(expected_reports
    "capture/Panel.h includes capture/identity/Id.h, from capture/identity/, which its library may not use"
    "capture/identity/Id.cpp includes capture/Panel.h, from capture/, which its library may not use"
    "editor/View.cpp includes platform/os/Clock.h, from platform/os/, which its library may not use")
list(TRANSFORM reported STRIP)
if(result EQUAL 0 OR NOT reported STREQUAL expected_reports)
    list(APPEND failures "include check of the faulty tree: exit ${result}, reported \"${reported}\"")
endif()

file(WRITE "${WORK_DIR}/src/editor/View.cpp" "#include \"editor/View.h\"\n#include \"document/Doc.h\"\n")
file(WRITE "${WORK_DIR}/src/capture/Panel.h" "#pragma once\n")
file(WRITE "${WORK_DIR}/src/capture/identity/Id.cpp" "#include \"capture/identity/Id.h\"\n")
check_includes(result output)
if(NOT result EQUAL 0)
    list(APPEND failures "include check of the clean tree failed: ${output}")
endif()

if(failures)
    list(JOIN failures "\n  " text)
    message(FATAL_ERROR "Layout checks failed:\n  ${text}")
endif()
message(STATUS "Layout checks passed")
