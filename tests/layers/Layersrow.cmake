# Layersrow: run as a test (cmake -P). Reads the house's own floors
# (cmake/Layers.cmake, whose rows must pass their checks), then one row more,
# ROW, its arguments joined by "|", which the same checks judge; it prints
# the folders that row reaches.
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/Layers.cmake")
string(REPLACE "|" ";" row "${ROW}")
nimbra_layer(${row})
list(GET row 0 target)
message("${target} reaches: ${NIMBRA_LAYER_${target}_REACH}.")
