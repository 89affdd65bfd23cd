# What the WebAssembly build (emscripten, the wasm preset) needs around the
# toolchain.

# emcc's JavaScript optimiser runs under the machine's node and needs the
# acorn parser, which Debian keeps in its shared node modules: every link is
# run with NODE_PATH pointing there.
find_path(VWKS_NODE_MODULES acorn/package.json PATHS /usr/share/nodejs /usr/lib/nodejs
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT VWKS_NODE_MODULES)
  message(FATAL_ERROR "the acorn node module (Debian package node-acorn) is missing; emcc needs it")
endif()
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=${VWKS_NODE_MODULES}")

# nlohmann/json by its include path: the toolchain searches only its own
# sysroot, and the machine's /usr/include must not come before it, so the
# header tree alone is linked into the build folder.
find_path(VWKS_NLOHMANN_INCLUDE nlohmann/json.hpp PATHS /usr/include /usr/local/include
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT VWKS_NLOHMANN_INCLUDE)
  message(FATAL_ERROR "nlohmann/json.hpp not found (Debian package nlohmann-json3-dev)")
endif()
set(VWKS_NLOHMANN_LINK_DIR ${CMAKE_BINARY_DIR}/include-nlohmann)
file(MAKE_DIRECTORY ${VWKS_NLOHMANN_LINK_DIR})
file(CREATE_LINK ${VWKS_NLOHMANN_INCLUDE}/nlohmann ${VWKS_NLOHMANN_LINK_DIR}/nlohmann SYMBOLIC)
add_library(vwks_nlohmann_json INTERFACE)
target_include_directories(vwks_nlohmann_json SYSTEM INTERFACE ${VWKS_NLOHMANN_LINK_DIR})

# The library reports failures by exception (vwks::Error): WebAssembly's own
# exception handling, which costs nothing until something is thrown.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
