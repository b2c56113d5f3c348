# The floors of the house: one row a library, from the ground up.
#
#   nimbra_layer(<target> FOLDERS <folders...> QT <none|core|gui>
#                ON <targets...> USES <targets...>)
#
# FOLDERS are the library's folders, from the repository root. A target is
# named after its folder, "/" written "_" (quilbase, vcl_core, vcl_gui and
# nimbra_app keep the names they had). ON names the libraries of the floors
# below whose headers its own headers include, USES those whose headers only
# its sources (.cpp) include: a library may include the headers of its own
# folders and of the libraries its row names, no further (a header of a
# floor further down is named too), and nimbra_library links exactly those,
# ON public (a user of its headers needs them) and USES private. QT is the
# most of Qt its headers may include: none, core (QtCore alone: runs and
# tests without a display) or gui.
#
# A test folder mirrors the library it tests (tests/<folder>, platform/
# dropped); it may also include tests/support, the folders of every library
# below it along ON and USES and their test folders.
#
# Invariants, checked when the build is configured and when it runs:
#  1. Every library is built from its own folders, and only one library is
#     built from a folder (here, and in nimbra_library: a row's folders
#     exist and no other row names them; a library is made in one of its
#     folders, from their sources).
#  2. ON and USES name only libraries of rows above (a lower floor): no
#     circle.
#  3. No source of a library includes a header of a folder its row does not
#     reach, nor a Qt header beyond its QT (cmake/Includecheck.cmake, at
#     every build).
#  4. A row names exactly what its library includes: a library of ON is
#     included by one of its headers, a library of USES by one of its
#     sources and by none of its headers, and none is named twice (here, and
#     cmake/Includecheck.cmake at every build).
set(NIMBRA_LAYERS)
get_filename_component(NIMBRA_LAYERS_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

function(nimbra_layer target)
  cmake_parse_arguments(ARG "" "QT" "FOLDERS;ON;USES" ${ARGN})
  foreach(folder IN LISTS ARG_FOLDERS)
    if(NOT IS_DIRECTORY "${NIMBRA_LAYERS_ROOT}/${folder}")
      message(FATAL_ERROR "Layers: ${target} is built from ${folder}, which is no folder of the repository")
    endif()
    if(DEFINED NIMBRA_LAYER_FOLDER_${folder})
      message(FATAL_ERROR "Layers: folder ${folder} is named by ${NIMBRA_LAYER_FOLDER_${folder}} and by ${target}; one library is built from a folder")
    endif()
  endforeach()
  foreach(below IN LISTS ARG_ON ARG_USES)
    if(NOT below IN_LIST NIMBRA_LAYERS)
      message(FATAL_ERROR "Layers: ${target} stands on ${below}, which is not a floor below it")
    endif()
  endforeach()
  foreach(lib IN LISTS ARG_USES)
    if(lib IN_LIST ARG_ON)
      message(FATAL_ERROR "Layers: ${target} names ${lib} in ON and in USES: ON when one of its "
        "headers includes it, USES when only its sources do")
    endif()
  endforeach()
  # REACH: what its sources may include. BELOW: its folders and those of
  # every library under it along ON and USES, for its test folder.
  set(reach ${ARG_FOLDERS})
  set(below ${ARG_FOLDERS})
  foreach(lib IN LISTS ARG_ON ARG_USES)
    list(APPEND reach ${NIMBRA_LAYER_${lib}_FOLDERS})
    list(APPEND below ${NIMBRA_LAYER_${lib}_BELOW})
  endforeach()
  list(REMOVE_DUPLICATES reach)
  list(REMOVE_DUPLICATES below)
  foreach(folder IN LISTS ARG_FOLDERS)
    set(NIMBRA_LAYER_FOLDER_${folder} ${target} PARENT_SCOPE)
  endforeach()
  list(APPEND NIMBRA_LAYERS ${target})
  set(NIMBRA_LAYERS ${NIMBRA_LAYERS} PARENT_SCOPE)
  set(NIMBRA_LAYER_${target}_FOLDERS ${ARG_FOLDERS} PARENT_SCOPE)
  set(NIMBRA_LAYER_${target}_ON ${ARG_ON} PARENT_SCOPE)
  set(NIMBRA_LAYER_${target}_USES ${ARG_USES} PARENT_SCOPE)
  set(NIMBRA_LAYER_${target}_QT ${ARG_QT} PARENT_SCOPE)
  set(NIMBRA_LAYER_${target}_REACH ${reach} PARENT_SCOPE)
  set(NIMBRA_LAYER_${target}_BELOW ${below} PARENT_SCOPE)
endfunction()

nimbra_layer(win                 FOLDERS win                      QT none)
nimbra_layer(quilbase            FOLDERS QuilBase                 QT none USES win)
nimbra_layer(vcl_core            FOLDERS platform/vcl/core        QT core ON quilbase win)
nimbra_layer(vcl_gui             FOLDERS platform/vcl/gui         QT gui  ON vcl_core win USES quilbase)
nimbra_layer(utilities_core      FOLDERS utilities/core           QT core ON quilbase vcl_core USES win)
nimbra_layer(utilities_gui       FOLDERS utilities/gui            QT gui
  ON vcl_gui quilbase USES utilities_core vcl_core win)
nimbra_layer(platform_ole        FOLDERS platform/ole             QT gui  ON vcl_core win USES vcl_gui quilbase)
nimbra_layer(platform_pdf        FOLDERS platform/pdf             QT gui  ON vcl_gui vcl_core USES quilbase win)
nimbra_layer(quilcall            FOLDERS quilcall                 QT none ON quilbase USES win)
# The engine, four floors: the formula language, the table store, the archive,
# and on top the SQL statements with the formula language's database
# functions. A lower floor sees a higher one only through a face of its own
# that the higher one implements (expr/Formulahost.h, table/Tablehost.h,
# table/Rowsetstatements.h) or fills while the program starts (the dispatch
# table of expr/Builtins.h).
nimbra_layer(expr                FOLDERS expr                     QT none ON quilbase)
nimbra_layer(table               FOLDERS table                    QT none ON expr quilbase)
nimbra_layer(archive             FOLDERS archive                  QT none ON table expr quilbase USES win)
nimbra_layer(query               FOLDERS query                    QT none ON archive table expr quilbase)
nimbra_layer(components_data     FOLDERS components/data          QT core
  ON vcl_core table quilbase USES query archive expr utilities_core win)
nimbra_layer(components_controls FOLDERS components/controls      QT gui
  ON components_data utilities_gui vcl_gui platform_ole vcl_core quilbase
  USES archive table utilities_core)
nimbra_layer(remote              FOLDERS remote                   QT core
  ON components_data vcl_core table quilbase USES archive)
# The application's domain: the archive's tables and their rules, then the
# calculation over them.
nimbra_layer(schema              FOLDERS schema                   QT none ON quilbase)
nimbra_layer(calc                FOLDERS calc                     QT core
  ON schema quilbase table USES components_data expr utilities_core vcl_core)
nimbra_layer(frame_core          FOLDERS frame/core               QT core
  ON quilbase win USES components_data utilities_core vcl_core)
nimbra_layer(frame_controls      FOLDERS frame/controls           QT gui
  ON vcl_gui vcl_core quilbase USES components_controls utilities_gui archive table utilities_core)
nimbra_layer(dockit              FOLDERS dockit                   QT gui
  ON vcl_gui vcl_core quilbase USES utilities_gui utilities_core win)
nimbra_layer(print               FOLDERS print                    QT gui
  ON vcl_gui vcl_core quilbase USES components_data utilities_gui platform_pdf archive expr utilities_core win)
nimbra_layer(nimbra_app          FOLDERS app                      QT gui
  ON frame_core utilities_core components_controls print calc schema vcl_gui vcl_core quilbase
  USES utilities_gui remote platform_pdf components_data query archive table win)
nimbra_layer(chess_engine        FOLDERS chess/engine             QT none ON quilbase)
nimbra_layer(chess_boards        FOLDERS chess/boards             QT gui  ON vcl_gui vcl_core quilbase)

# Every folder of a floor, for the include check: an include of one of these
# is judged; any other (generated files, third-party headers) is not.
set(NIMBRA_LAYER_FOLDERS)
foreach(target IN LISTS NIMBRA_LAYERS)
  list(APPEND NIMBRA_LAYER_FOLDERS ${NIMBRA_LAYER_${target}_FOLDERS})
endforeach()
