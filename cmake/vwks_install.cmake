# Installation: the filter library and its C header, a CMake package
# (vwks::vwksfilter) and a pkg-config file (vwksfilter). The vwks command
# installs itself from tool/.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

target_include_directories(vwksfilter INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
install(TARGETS vwksfilter EXPORT vwksTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/vwks/wcvt_filter.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vwks)

set(VWKS_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/vwks)
install(EXPORT vwksTargets NAMESPACE vwks:: DESTINATION ${VWKS_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/vwksConfig.cmake.in
  ${PROJECT_BINARY_DIR}/vwksConfig.cmake INSTALL_DESTINATION ${VWKS_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/vwksConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/vwksConfig.cmake ${PROJECT_BINARY_DIR}/vwksConfigVersion.cmake
  DESTINATION ${VWKS_CMAKE_DIR})

# The file finds its prefix from its own place, so a staged or moved install works.
file(RELATIVE_PATH VWKS_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" VWKS_PC_TO_PREFIX "${VWKS_PC_TO_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/vwksfilter.pc.in ${PROJECT_BINARY_DIR}/vwksfilter.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vwksfilter.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
