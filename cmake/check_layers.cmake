# The layer check: every #include between the folders of src/ must run down
# the layer order below, never up or sideways. Run by the build (before any
# source compiles) and by test.sh:
#   cmake -DSOURCE_DIR=<repository> [-DSHOW_GRAPH=ON] -P cmake/check_layers.cmake
# Lists every include against the order and fails when there is one.
#
# The order, top to bottom; a folder may include its own headers and those of
# any folder of a lower rank. Folders on one rank do not include each other.
#   startup                   start-up, the main loop and dispatch, the command table
#   print utils help          the later subsystems over the editing core
#   config_dialogs            src/config/*_dialog.*: Setup, built over the dialogs
#   files search              the file and search commands
#   ui                        key readers, dialogs, message boxes, the pull-down menus
#   text                      editing at the cursor, the selection and the clipboard
#   screen                    cells, rows, windows, the status line and the menu bar
#   config                    the settings and TANDRIX.CFG
#   editor                    the Editor aggregate, the loop's Next, the text arena
#   platform                  the machine
# One exception: src/editor/editor.h aggregates every subsystem's state record,
# so it includes the state headers of the folders above it (types only; the
# libraries still link downward only).
cmake_minimum_required(VERSION 3.20)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "check_layers: pass -DSOURCE_DIR=<repository>")
endif()

get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)

set(rank_platform 0)
set(rank_editor 1)
set(rank_config 2)
set(rank_screen 3)
set(rank_text 4)
set(rank_ui 5)
set(rank_files 6)
set(rank_search 6)
set(rank_config_dialogs 7)
set(rank_print 8)
set(rank_utils 8)
set(rank_help 8)
set(rank_startup 9)
set(rank_main 10)

# The layer of a path relative to src/ ("text/editing.cpp").
function(layer_of rel out)
  if(rel STREQUAL "main.cpp")
    set(${out} main PARENT_SCOPE)
    return()
  endif()
  string(REGEX MATCH "^([^/]+)/(.*)$" _ "${rel}")
  set(folder "${CMAKE_MATCH_1}")
  set(file "${CMAKE_MATCH_2}")
  if(folder STREQUAL "config" AND file MATCHES "_dialog\\.(h|cpp)$")
    set(folder config_dialogs)
  endif()
  set(${out} "${folder}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}/src" "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.cpp")
list(SORT sources)
set(violations "")
set(edges "")
foreach(rel IN LISTS sources)
  layer_of("${rel}" from)
  if(NOT DEFINED rank_${from})
    string(APPEND violations "  src/${rel}: folder '${from}' has no place in the layer order (cmake/check_layers.cmake)\n")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/src/${rel}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "\"([^\"]+)\"" _ "${line}")
    set(inc "${CMAKE_MATCH_1}")
    if(NOT inc MATCHES "/")
      continue()
    endif()
    layer_of("${inc}" to)
    if(to STREQUAL from)
      continue()
    endif()
    list(APPEND edges "${from}->${to}")
    if(rel STREQUAL "editor/editor.h")
      continue()
    endif()
    if(NOT DEFINED rank_${to})
      string(APPEND violations "  src/${rel}: includes \"${inc}\" of folder '${to}', which has no place in the layer order\n")
    elseif(NOT rank_${to} LESS rank_${from})
      string(APPEND violations "  src/${rel}: includes \"${inc}\": ${from} (rank ${rank_${from}}) may include only lower layers, ${to} is rank ${rank_${to}}\n")
    endif()
  endforeach()
endforeach()

if(SHOW_GRAPH)
  list(SORT edges)
  set(seen "")
  foreach(e IN LISTS edges)
    if(NOT e IN_LIST seen)
      list(APPEND seen "${e}")
      set(n 0)
      foreach(f IN LISTS edges)
        if(f STREQUAL e)
          math(EXPR n "${n} + 1")
        endif()
      endforeach()
      message(STATUS "${e} ${n}")
    endif()
  endforeach()
endif()

if(violations)
  message(FATAL_ERROR "Includes against the layer order (a folder includes only the layers below it):\n${violations}")
endif()
