# loom_add_module(CLASS SOURCES file...)
#
# Builds one plug-in object for Loom: CLASS.so (with its ~, if any), linked against the runtime
# library, exporting nothing but its `main`. Installed with Loom's CMake package, so an object
# built outside the tree is one source file and this one call.
function(loom_add_module class)
  cmake_parse_arguments(M "" "" "SOURCES" ${ARGN})
  string(REPLACE "~" "_tilde" target "${class}")
  add_library(${target} MODULE ${M_SOURCES})
  target_link_libraries(${target} PRIVATE Loom::loomrt)
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME "${class}" SUFFIX ".so"
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()
