# `make install PREFIX=...`: the tool and its man page, the runtime library, the modules, and
# the SDK for objects built outside the tree: the interface headers, loom.pc for pkg-config
# and the Loom CMake package (find_package(Loom) gives Loom::loomrt and loom_add_module()).
include(CMakePackageConfigHelpers)
set(LOOM_INSTALL_MODULE_DIR lib/loom)
set(LOOM_INSTALL_CMAKE_DIR lib/cmake/Loom)

install(TARGETS loom RUNTIME DESTINATION bin)
install(FILES ${CMAKE_SOURCE_DIR}/tools/loom/loom.1 DESTINATION share/man/man1)
install(TARGETS loomrt EXPORT LoomTargets LIBRARY DESTINATION lib)
# By target, not by folder: CMake then drops the build tree's run path from each module, and
# nothing left in the build folder by an older build is installed. Modules the tests build
# into folders of their own stay out.
get_property(loom_module_targets GLOBAL PROPERTY LOOM_MODULE_TARGETS)
foreach(target ${loom_module_targets})
  get_target_property(folder ${target} LIBRARY_OUTPUT_DIRECTORY)
  if(folder STREQUAL LOOM_MODULE_DIR)
    install(TARGETS ${target} LIBRARY DESTINATION ${LOOM_INSTALL_MODULE_DIR})
  endif()
endforeach()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/runtime/include/loom DESTINATION include)

configure_file(${CMAKE_SOURCE_DIR}/cmake/loom.pc.in ${CMAKE_BINARY_DIR}/loom.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/loom.pc DESTINATION lib/pkgconfig)

install(EXPORT LoomTargets NAMESPACE Loom:: DESTINATION ${LOOM_INSTALL_CMAKE_DIR})
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/LoomConfig.cmake.in ${CMAKE_BINARY_DIR}/LoomConfig.cmake
                              INSTALL_DESTINATION ${LOOM_INSTALL_CMAKE_DIR}
                              PATH_VARS LOOM_INSTALL_MODULE_DIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/LoomConfigVersion.cmake COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/LoomConfig.cmake ${CMAKE_BINARY_DIR}/LoomConfigVersion.cmake
              ${CMAKE_SOURCE_DIR}/cmake/LoomAddModule.cmake
        DESTINATION ${LOOM_INSTALL_CMAKE_DIR})
