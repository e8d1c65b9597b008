# The library graph: every library of src/ stands on one row, and a library
# links only libraries on lower rows, so the graph has no cycle and the folder
# tree shows the layers. Row 5 holds the subsystems; those that use one
# another are ordered inside it (5.1 below 5.2 …). A new library gets its row
# here, next to the libraries it may use.
set(ORV_LIBRARY_ROWS
    "0    foundation"
    "1    document platform-os capture-identity"
    "2    app"
    "3    capture"
    "4    services platform-windows-scroll-source"
    "4.1  platform-windows-probe"
    "5.1  ocr video-model"
    "5.2  video-recording"
    "5.3  video-widgets"
    "5.4  editor archive scroll"
    "5.5  gaming video-export video-tools"
    "5.6  video-editor"
    "5.7  share"
    "6    archive-views"
    "7    mainwindow"
    "8    platform-windows"
    "9    program")

# Links the rows allow but the layers do not: "<library> <library it never
# links>". Neither may its files include that library's headers, even when
# they are reached through another library.
set(ORV_FORBIDDEN_LINKS
    "editor platform-os"
    "archive capture"
    "archive capture-identity")

# The row of an area ("document", "video-model"), or empty when it has none.
function(orv_library_row area out)
    set(row "")
    foreach(line IN LISTS ORV_LIBRARY_ROWS)
        string(REGEX MATCHALL "[^ ]+" words "${line}")
        list(POP_FRONT words number)
        if(area IN_LIST words)
            set(row "${number}")
        endif()
    endforeach()
    set(${out} "${row}" PARENT_SCOPE)
endfunction()

# The areas an area must never link.
function(orv_forbidden_links area out)
    set(forbidden "")
    foreach(pair IN LISTS ORV_FORBIDDEN_LINKS)
        string(REGEX MATCHALL "[^ ]+" words "${pair}")
        list(GET words 0 owner)
        if(owner STREQUAL area)
            list(GET words 1 link)
            list(APPEND forbidden "${link}")
        endif()
    endforeach()
    set(${out} "${forbidden}" PARENT_SCOPE)
endfunction()

# The faults of one library's direct links (areas without the "orvanthelix-"
# prefix), one text per fault; empty when it keeps to its row.
function(orv_library_link_faults area links out)
    set(faults "")
    orv_library_row("${area}" row)
    orv_forbidden_links("${area}" forbidden)
    if(row STREQUAL "")
        list(APPEND faults "orvanthelix-${area} has no row in cmake/LibraryGraph.cmake")
    else()
        foreach(link IN LISTS links)
            orv_library_row("${link}" link_row)
            if(link_row STREQUAL "")
                list(APPEND faults "orvanthelix-${link} has no row in cmake/LibraryGraph.cmake")
            elseif(NOT link_row VERSION_LESS row)
                list(APPEND faults
                    "orvanthelix-${area} (row ${row}) links orvanthelix-${link} (row ${link_row}), which is not below it")
            elseif(link IN_LIST forbidden)
                list(APPEND faults "orvanthelix-${area} must never link orvanthelix-${link}")
            endif()
        endforeach()
    endif()
    set(${out} "${faults}" PARENT_SCOPE)
endfunction()

# Called once every library is declared: configuration fails on a link that
# runs sideways or upwards or is forbidden, and the folders each library's
# files may include from (its own and those of the libraries it reaches,
# less the forbidden ones) are written for the include check of tests/layout.
function(orv_check_library_graph)
    get_property(areas GLOBAL PROPERTY ORV_LIBRARY_AREAS)
    set(faults "")
    foreach(area IN LISTS areas)
        get_target_property(libraries orvanthelix-${area} LINK_LIBRARIES)
        set(links "")
        foreach(library IN LISTS libraries)
            if(library MATCHES "^orvanthelix-(.+)$" AND TARGET "${library}")
                list(APPEND links "${CMAKE_MATCH_1}")
            endif()
        endforeach()
        set(links_${area} "${links}")
        orv_library_link_faults("${area}" "${links}" area_faults)
        list(APPEND faults ${area_faults})
    endforeach()
    if(faults)
        list(REMOVE_DUPLICATES faults)
        list(JOIN faults "\n  " text)
        message(FATAL_ERROR "The library graph does not hold:\n  ${text}")
    endif()

    set(folders "")
    foreach(area IN LISTS areas)
        orv_forbidden_links("${area}" forbidden)
        get_property(folder GLOBAL PROPERTY ORV_LIBRARY_FOLDER_${area})
        set(allowed "${folder}")
        set(reached "")
        set(pending ${links_${area}})
        while(pending)
            list(POP_FRONT pending link)
            if(NOT link IN_LIST reached)
                list(APPEND reached "${link}")
                list(APPEND pending ${links_${link}})
                if(NOT link IN_LIST forbidden)
                    get_property(link_folder GLOBAL PROPERTY ORV_LIBRARY_FOLDER_${link})
                    list(APPEND allowed "${link_folder}")
                endif()
            endif()
        endwhile()
        list(JOIN allowed "," allowed)
        string(APPEND folders "${folder}=${allowed}\n")
    endforeach()
    file(WRITE "${CMAKE_BINARY_DIR}/library-folders.txt" "${folders}")
endfunction()
