# vantrel_library(<name> LIBS <deps...>)
# One static library per subsystem directory. Sources are globbed so that adding a
# file to a subsystem needs no edit here.
function(vantrel_library name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.ui)
  list(FILTER _sources INCLUDE REGEX "\\.cpp$")
  if(NOT _sources)
    # A subsystem that has no code yet still gives its dependants a target to link.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/..)
    target_link_libraries(${name} INTERFACE vantrel_common ${ARG_LIBS})
    return()
  endif()
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.ui)
  add_library(${name} STATIC ${_sources})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/..)
  target_link_libraries(${name} PUBLIC vantrel_common ${ARG_LIBS})
endfunction()

# vantrel_resources(<target> <name> FILES <paths relative to resources/>...)
# Compiles files of resources/ into <target> under their path, so that
# "resources/reports/archers.xml" is read as ":/reports/archers.xml".
function(vantrel_resources target name)
  cmake_parse_arguments(ARG "" "" "FILES" ${ARGN})
  set(_abs)
  foreach(f IN LISTS ARG_FILES)
    list(APPEND _abs ${PROJECT_SOURCE_DIR}/resources/${f})
  endforeach()
  qt_add_resources(${target} ${name}
    PREFIX "/"
    BASE ${PROJECT_SOURCE_DIR}/resources
    FILES ${_abs})
endfunction()
