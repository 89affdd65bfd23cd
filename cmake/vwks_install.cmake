# Installation: the filter library and its C header, the vwks library
# (libvwks.so) beside it with its C++ headers, a CMake package (vwks::vwksfilter,
# vwks::vwks) and pkg-config files (vwksfilter, vwks). The vwks command
# installs itself from tool/.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

target_include_directories(vwksfilter INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
install(TARGETS vwksfilter EXPORT vwksTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS vwks_library EXPORT vwksTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
file(GLOB VWKS_PUBLIC_HEADERS ${PROJECT_SOURCE_DIR}/include/vwks/*.h)
install(FILES ${VWKS_PUBLIC_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vwks)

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
configure_file(${CMAKE_CURRENT_LIST_DIR}/vwks.pc.in ${PROJECT_BINARY_DIR}/vwks.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vwksfilter.pc ${PROJECT_BINARY_DIR}/vwks.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
