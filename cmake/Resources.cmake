# Compiles files into the program as named resources. Each file becomes a byte
# array registered under its resource name (the file name without extension,
# upper-cased) at static initialisation; the generated source is added to the
# given target directly, so the linker never drops the registration.
#
# Forms listed in the global property FOLIAN_BINARY_FORMS (text .dfm files)
# are embedded as the binary component stream the build tool FormToBinary
# writes from them, under the same resource name and type.
function(folian_add_resources target)
  set(_out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  get_property(_binary_forms GLOBAL PROPERTY FOLIAN_BINARY_FORMS)
  set(_inputs "")
  foreach(_f IN LISTS ARGN)
    if(_f IN_LIST _binary_forms)
      get_filename_component(_name ${_f} NAME)
      set(_bin ${CMAKE_CURRENT_BINARY_DIR}/${target}_forms/${_name})
      add_custom_command(
        OUTPUT ${_bin}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/${target}_forms
        COMMAND FormToBinary ${_f} ${_bin}
        DEPENDS ${_f} FormToBinary
        COMMENT "Writing ${_name} as a binary form for ${target}"
        VERBATIM)
      list(APPEND _inputs ${_bin})
    else()
      list(APPEND _inputs ${_f})
    endif()
  endforeach()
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
