# One static library per layer (and per room of the platform layer).
#
# Sources are picked up from the library's folder and its sub-folders, so
# adding a unit needs no edit here. The glob is anchored at the source root
# (paths are taken relative to it), so the name of the folder the checkout
# lives in never matters.
#
# Every library exports only its own headers: the build stages an include
# root per library (build/include/<library>/<folder>, a link to the source
# folder), and a library's users see the roots of the libraries it links and
# nothing else. An include of a layer the library does not link therefore
# fails to compile; scripts/check-layers says which layer may use which.
set(FOLIAN_WARNINGS -Wall -Wextra)
set(FOLIAN_INCLUDE_STAGE ${CMAKE_BINARY_DIR}/include)
set(FOLIAN_PCH_HEADERS <algorithm> <functional> <map> <memory> <string> <vector>)

# Stages <dir> of the source tree under the include root of <name>.
function(folian_stage_headers name dir)
  set(_link ${FOLIAN_INCLUDE_STAGE}/${name}/${dir})
  get_filename_component(_parent ${_link} DIRECTORY)
  file(MAKE_DIRECTORY ${_parent})
  if(IS_SYMLINK ${_link} OR EXISTS ${_link})
    file(REMOVE ${_link})
  endif()
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${dir} ${_link} SYMBOLIC)
endfunction()

# folian_library(<name> <dir> [EXCLUDE files...] [PUBLIC deps...] [PRIVATE deps...])
# A folder without sources yet gives an interface library that only forwards
# its public dependencies.
function(folian_library name dir)
  cmake_parse_arguments(ARG "" "" "EXCLUDE;PUBLIC;PRIVATE" ${ARGN})
  file(GLOB_RECURSE _rel CONFIGURE_DEPENDS LIST_DIRECTORIES false
       RELATIVE ${CMAKE_SOURCE_DIR}
       ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h)
  set(_srcs "")
  foreach(_f IN LISTS _rel)
    get_filename_component(_base ${_f} NAME)
    if(NOT _base IN_LIST ARG_EXCLUDE)
      list(APPEND _srcs ${CMAKE_SOURCE_DIR}/${_f})
    endif()
  endforeach()
  folian_stage_headers(${name} ${dir})
  set(_cpp ${_srcs})
  list(FILTER _cpp INCLUDE REGEX "\\.cpp$")
  if(_cpp)
    add_library(${name} STATIC ${_srcs})
    target_include_directories(${name} PUBLIC ${FOLIAN_INCLUDE_STAGE}/${name})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
    target_compile_options(${name} PRIVATE ${FOLIAN_WARNINGS})
    # The standard headers are most of what a source of ours reads: parsed
    # once per library, into a precompiled header.
    target_precompile_headers(${name} PRIVATE ${FOLIAN_PCH_HEADERS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${FOLIAN_INCLUDE_STAGE}/${name})
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC})
  endif()
endfunction()

# The layers above the platform: each links the layers below it.
function(folian_layer name dir)
  folian_library(${name} ${dir} PUBLIC ${ARGN})
endfunction()
