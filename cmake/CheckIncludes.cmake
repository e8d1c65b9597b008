# cmake -DSOURCE_DIR=<src> -DFOLDERS=<library-folders.txt> -P CheckIncludes.cmake
#
# Fails when a file includes a header of a library its own library does not
# link. FOLDERS (written by orv_check_library_graph) holds one line per
# library, "<folder>=<folder>,<folders it may include from>…"; a file and a
# header belong to the library of the longest folder that holds them, and a
# header in no library's folder (a generated one, a neighbour in the same
# folder) is not checked.

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR OR NOT FOLDERS)
    message(FATAL_ERROR "CheckIncludes.cmake needs SOURCE_DIR and FOLDERS")
endif()

file(STRINGS "${FOLDERS}" lines)
set(folders "")
foreach(line IN LISTS lines)
    if(line MATCHES "^([^=]+)=(.*)$")
        list(APPEND folders "${CMAKE_MATCH_1}")
        string(REPLACE "," ";" allowed_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
    endif()
endforeach()

# The library folder that holds a path relative to SOURCE_DIR, or empty;
# remembered per path, as many files share their folders.
function(owning_folder path out)
    if(NOT DEFINED owner_of_${path})
        set(best "")
        set(best_length 0)
        foreach(folder IN LISTS folders)
            string(FIND "${path}/" "${folder}/" position)
            string(LENGTH "${folder}" length)
            if(position EQUAL 0 AND length GREATER best_length)
                set(best "${folder}")
                set(best_length ${length})
            endif()
        endforeach()
        set(owner_of_${path} "${best}" PARENT_SCOPE)
        set(${out} "${best}" PARENT_SCOPE)
    else()
        set(${out} "${owner_of_${path}}" PARENT_SCOPE)
    endif()
endfunction()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
list(SORT sources)
set(faults "")
foreach(source IN LISTS sources)
    get_filename_component(source_dir "${source}" DIRECTORY)
    owning_folder("${source_dir}" owner)
    if(owner STREQUAL "")
        continue()
    endif()
    file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    foreach(include IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" header "${include}")
        get_filename_component(header_dir "${header}" DIRECTORY)
        if(header_dir STREQUAL "")
            continue()
        endif()
        owning_folder("${header_dir}" header_owner)
        if(NOT header_owner STREQUAL "" AND NOT header_owner IN_LIST allowed_${owner})
            list(APPEND faults "${source} includes ${header}, from ${header_owner}/, which its library may not use")
        endif()
    endforeach()
endforeach()

if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "Includes across the library graph:\n  ${text}")
endif()
