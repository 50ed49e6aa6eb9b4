# The plug-in's folders are a stack: each may include headers of its own folder and of the
# folders below it, never of one above. Run as
#   cmake -DSOURCE_DIR=<tree> -P check_layers.cmake
# it lists every include that points up (or out of the stack) and fails when there is one.
#
# The host application (app/) sits beside the stack: it uses the platform, the picture layer
# (picture/, which uses only the platform) and the plug-in's public batch header, nothing else of
# the plug-in; of its window library (window/, loaded when first needed) only the interface the
# library is loaded through; of the web configurator (web/) the headers that start a server. The
# window library uses the host application's command-line code, the picture layer and the
# platform.

cmake_minimum_required(VERSION 3.22)

if(NOT SOURCE_DIR)
    message(FATAL_ERROR "check_layers.cmake: SOURCE_DIR is not set")
endif()

# Bottom first.
set(stack platform catalogue drawkit generators placement dialogs host)
# What the host application may include besides its own folder and the platform.
set(app_allowed host/batch_api.h catalogue/draw_options.h window/window_api.h web/configurator.h
                web/http_server.h web/drawing_service.h web/request_handler.h)

set(problems "")
function(check_folder folder allowed_folders allowed_files)
    file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
    foreach(file IN LISTS files)
        file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
            if(NOT header MATCHES "/")
                continue()  # a header beside the file
            endif()
            string(REGEX REPLACE "/.*" "" top "${header}")
            if(top IN_LIST allowed_folders OR header IN_LIST allowed_files)
                continue()
            endif()
            set(problems "${problems}\n  ${file} includes ${header}")
        endforeach()
    endforeach()
    set(problems "${problems}" PARENT_SCOPE)
endfunction()

set(below "")
foreach(folder IN LISTS stack)
    list(APPEND below ${folder})
    check_folder(${folder} "${below}" "")
endforeach()
check_folder(picture "picture;platform" "")
# The web configurator draws with the add-in's libraries up to the dialogs (for the series icons)
# and the picture layer; the host program starts it.
check_folder(web "web;dialogs;placement;generators;drawkit;catalogue;picture;platform" "")
check_folder(app "app;picture;platform" "${app_allowed}")
check_folder(window "window;app;picture;platform" "")

# The window's core is what of the window works without a toolkit: it uses the picture layer and
# the platform, and no Qt header, so that its tests run without a display.
file(GLOB_RECURSE core_files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/window/core/*.h ${SOURCE_DIR}/window/core/*.cpp)
foreach(file IN LISTS core_files)
    file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*" "\\1" header "${line}")
        if(header MATCHES "^Q" OR (header MATCHES "/" AND NOT header MATCHES "^(window/core|picture|platform)/"))
            set(problems "${problems}\n  ${file} includes ${header}")
        endif()
    endforeach()
endforeach()

# Within a folder the files include each other without a circle (a header and its source are one
# unit): a circle makes the files one piece that can only be understood, and changed, whole. The
# platform is left out, as the host's class library it stands in for has headers that know each
# other (a database and its entities), and so is the catalogue, whose global state owns the
# readers that fill it.
set(folders drawkit generators placement dialogs host picture web app window)
set(units "")
foreach(folder IN LISTS folders)
    file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
    foreach(file IN LISTS files)
        string(REGEX REPLACE "\\.(h|cpp)$" "" unit "${file}")
        list(APPEND units ${unit})
        file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"${folder}/[^\"]+\"")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\.h\".*" "\\1" used "${line}")
            if(NOT used STREQUAL unit)
                set_property(GLOBAL APPEND PROPERTY "uses:${unit}" ${used})
            endif()
        endforeach()
    endforeach()
endforeach()
list(REMOVE_DUPLICATES units)
function(visit unit trail)
    get_property(state GLOBAL PROPERTY "state:${unit}")
    if(state STREQUAL "done")
        return()
    endif()
    if(state STREQUAL "open")
        list(FIND trail ${unit} at)
        list(SUBLIST trail ${at} -1 circle)
        list(APPEND circle ${unit})
        list(JOIN circle " -> " text)
        set_property(GLOBAL APPEND_STRING PROPERTY circles "\n  ${text}")
        return()
    endif()
    set_property(GLOBAL PROPERTY "state:${unit}" open)
    get_property(uses GLOBAL PROPERTY "uses:${unit}")
    foreach(used IN LISTS uses)
        visit(${used} "${trail};${unit}")
    endforeach()
    set_property(GLOBAL PROPERTY "state:${unit}" done)
endfunction()
foreach(unit IN LISTS units)
    visit(${unit} "")
endforeach()
get_property(circles GLOBAL PROPERTY circles)
if(circles)
    message(FATAL_ERROR "Files that include each other in a circle:${circles}")
endif()

list(JOIN stack " <- " picture)
if(problems)
    message(FATAL_ERROR "Includes that point up the stack ${picture} (each folder may use only "
                        "itself and the folders before it):${problems}")
endif()
message(STATUS "Layers point one way: ${picture}")
