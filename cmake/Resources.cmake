# Compiles files into the program as named resources. Each file becomes a byte
# array registered under its resource name (the file name without extension,
# upper-cased) at static initialisation; the generated source is added to the
# given target directly, so the linker never drops the registration.
function(folian_add_resources target)
  set(_out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  set(_inputs ${ARGN})
  # The file list travels to the script joined by "|": a ";" would split the
  # command line.
  string(REPLACE ";" "|" _joined "${_inputs}")
  add_custom_command(
    OUTPUT ${_out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${_out} "-DINPUTS=${_joined}"
            -P ${CMAKE_SOURCE_DIR}/cmake/EmbedResources.cmake
    DEPENDS ${_inputs} ${CMAKE_SOURCE_DIR}/cmake/EmbedResources.cmake
    COMMENT "Embedding resources into ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${_out})
endfunction()

# Resources a library's own code looks up (glyph bitmaps and the like). They
# are compiled into an object library whose objects travel with the library
# to every program linking it, so that their registration is never dropped by
# the linker the way an unreferenced member of a static archive would be.
function(folian_library_resources lib)
  set(_obj ${lib}_resources)
  add_library(${_obj} OBJECT)
  folian_add_resources(${_obj} ${ARGN})
  target_link_libraries(${_obj} PRIVATE platform)
  target_sources(${lib} INTERFACE $<TARGET_OBJECTS:${_obj}>)
endfunction()
