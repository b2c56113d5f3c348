# The floors of the house: one row a library, from the ground up.
#
#   nimbra_layer(<target> FOLDERS <folders...> QT <none|core|gui> ON <targets...>)
#
# FOLDERS are the library's folders, from the repository root. ON names the
# libraries of the floors below that it stands on; a library may include the
# headers of its own folders and of every library below it along ON, and
# nimbra_library links exactly those. QT is the most of Qt its headers may
# include: none, core (QtCore alone: runs and tests without a display) or gui.
#
# A test folder mirrors the library it tests (tests/<folder>, platform/
# dropped); it may also include tests/support and the test folders of the
# libraries below.
#
# Invariants, checked when the build is configured and when it runs:
#  1. Every library is built from its own folders, and only one library is
#     built from a folder.
#  2. ON names only libraries of rows above (a lower floor): no circle.
#  3. No source of a library includes a header of a folder its row does not
#     reach, nor a Qt header beyond its QT (cmake/Includecheck.cmake, at
#     every build).
set(NIMBRA_LAYERS)

function(nimbra_layer target)
  cmake_parse_arguments(ARG "" "QT" "FOLDERS;ON" ${ARGN})
  foreach(below IN LISTS ARG_ON)
    if(NOT below IN_LIST NIMBRA_LAYERS)
      message(FATAL_ERROR "Layers: ${target} stands on ${below}, which is not a floor below it")
    endif()
  endforeach()
  set(reach ${ARG_FOLDERS})
  foreach(below IN LISTS ARG_ON)
    list(APPEND reach ${NIMBRA_LAYER_${below}_REACH})
  endforeach()
  list(REMOVE_DUPLICATES reach)
  list(APPEND NIMBRA_LAYERS ${target})
  set(NIMBRA_LAYERS ${NIMBRA_LAYERS} PARENT_SCOPE)
  set(NIMBRA_LAYER_${target}_FOLDERS ${ARG_FOLDERS} PARENT_SCOPE)
  set(NIMBRA_LAYER_${target}_ON ${ARG_ON} PARENT_SCOPE)
  set(NIMBRA_LAYER_${target}_QT ${ARG_QT} PARENT_SCOPE)
  set(NIMBRA_LAYER_${target}_REACH ${reach} PARENT_SCOPE)
endfunction()

nimbra_layer(platform_win        FOLDERS win                      QT none)
nimbra_layer(quilbase            FOLDERS QuilBase                 QT none ON platform_win)
nimbra_layer(vcl_core            FOLDERS platform/vcl/core        QT core ON quilbase platform_win)
nimbra_layer(vcl_gui             FOLDERS platform/vcl/gui         QT gui  ON vcl_core)
nimbra_layer(utilities_core      FOLDERS utilities/core           QT core ON quilbase platform_win vcl_core)
nimbra_layer(utilities           FOLDERS utilities/gui            QT gui  ON utilities_core vcl_gui)
nimbra_layer(platform_ole        FOLDERS platform/ole             QT gui  ON vcl_gui)
nimbra_layer(platform_pdf        FOLDERS platform/pdf             QT gui  ON vcl_gui)
nimbra_layer(quilcall            FOLDERS quilcall                 QT none ON quilbase platform_win)
# The engine, four floors: the formula language, the table store, the archive,
# and on top the SQL statements with the formula language's database
# functions. A lower floor sees a higher one only through a face of its own
# that the higher one implements (expr/Formulahost.h, table/Tablehost.h,
# table/Rowsetstatements.h) or fills while the program starts (the dispatch
# table of expr/Builtins.h).
nimbra_layer(expr                FOLDERS expr                     QT none ON quilbase platform_win)
nimbra_layer(table               FOLDERS table                    QT none ON expr quilbase)
nimbra_layer(archive             FOLDERS archive                  QT none ON table expr quilbase)
nimbra_layer(query               FOLDERS query                    QT none ON archive table expr quilbase)
nimbra_layer(components_data     FOLDERS components/data          QT core ON query archive table expr utilities_core vcl_core)
nimbra_layer(components_controls FOLDERS components/controls      QT gui  ON components_data utilities vcl_gui platform_ole)
nimbra_layer(remote              FOLDERS remote                   QT core ON components_data vcl_core)
nimbra_layer(calc                FOLDERS calc                     QT core ON components_data utilities_core)
nimbra_layer(frame_core          FOLDERS frame/core               QT core ON components_data utilities_core)
nimbra_layer(frame               FOLDERS frame/controls           QT gui  ON frame_core components_controls utilities)
nimbra_layer(print               FOLDERS print                    QT gui  ON components_data utilities platform_pdf)
nimbra_layer(nimbra_app          FOLDERS app                      QT gui
  ON frame_core utilities_core utilities components_controls remote print calc)
nimbra_layer(chess_engine        FOLDERS chess/engine             QT none ON quilbase)
nimbra_layer(chess_boards        FOLDERS chess/boards             QT gui  ON vcl_gui)

# Every folder of a floor, for the include check: an include of one of these
# is judged; any other (generated files, third-party headers) is not.
set(NIMBRA_LAYER_FOLDERS)
foreach(target IN LISTS NIMBRA_LAYERS)
  list(APPEND NIMBRA_LAYER_FOLDERS ${NIMBRA_LAYER_${target}_FOLDERS})
endforeach()
