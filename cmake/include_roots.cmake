# Include isolation. Every library's headers are included by their folder ("model/cell_grid.h"),
# but no library is given the project root: each gets a folder of its own in the build tree that
# holds links to the folders (or single headers) it may see, its own layer and those below. An
# include that reaches up a layer finds no file there and fails to compile. The folder is
# PUBLIC, so a target that links a library sees what that library sees, which lies below it too.
#
# telvar_include_root(TARGET PATHS...) with PATHS relative to the project root, e.g.
# telvar_include_root(telvar_render base model pixels render).
function(telvar_include_root target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  elseif(type STREQUAL "EXECUTABLE")
    set(scope PRIVATE)
  else()
    set(scope PUBLIC)
  endif()
  set(root ${CMAKE_BINARY_DIR}/include-roots/${target})
  # Made afresh at each configure, so that a folder taken off the list is gone. (Removing a
  # folder removes the links in it, never what they lead to.)
  file(REMOVE_RECURSE ${root})
  foreach(path IN LISTS ARGN)
    get_filename_component(parent ${root}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${path} ${root}/${path} SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${scope} ${root})
endfunction()
