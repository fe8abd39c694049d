# One static library per layer. Sources are picked up from the layer's folder
# (and its sub-folders), so adding a unit needs no edit here. A layer without
# sources yet is an interface library that only forwards its dependencies.
set(FOLIAN_WARNINGS -Wall -Wextra)

function(folian_layer name dir)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h)
  list(FILTER _srcs EXCLUDE REGEX "/themes/.*" )
  if(name STREQUAL "toolbar")
    file(GLOB_RECURSE _themes CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/themes/*.cpp
         ${CMAKE_SOURCE_DIR}/${dir}/themes/*.h)
    list(APPEND _srcs ${_themes})
  endif()
  set(_cpp ${_srcs})
  list(FILTER _cpp INCLUDE REGEX "\\.cpp$")
  if(_cpp)
    add_library(${name} STATIC ${_srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARGN})
    target_compile_options(${name} PRIVATE ${FOLIAN_WARNINGS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()
