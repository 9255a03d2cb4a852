# The parts of the tree beyond the library (tests, benchmarks, the tool,
# examples) are each switched by a cache variable holding ON, OFF or AUTO.
#
# AUTO (the default) builds the part when vevore is the top-level project
# and everything the part needs is found, and says in one status line what it
# left out and why; a project that adds vevore with add_subdirectory gets the
# library alone. ON builds the part and fails the configure when something it
# needs is missing. OFF leaves it out.

# Declares the switch of a part.
function(vevore_part_switch name doc)
  set(${name} AUTO CACHE STRING "${doc}: ON, OFF or AUTO (top-level project and its dependencies found)")
  set_property(CACHE ${name} PROPERTY STRINGS AUTO ON OFF)
endfunction()

# Whether the switch lets the part be considered at all (before its
# dependencies are looked for): ON, or AUTO in the top-level project.
function(vevore_part_wanted name out)
  if(${name} STREQUAL "AUTO")
    set(${out} ${PROJECT_IS_TOP_LEVEL} PARENT_SCOPE)
  elseif(${name})
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Decides a wanted part once its dependencies were looked for: each of the
# remaining arguments is "FOUND_VARIABLE=what it is" (for example
# "GTest_FOUND=GoogleTest (libgtest-dev)"). Sets out to TRUE when all are
# found; otherwise fails for ON and reports the missing ones for AUTO.
function(vevore_part_decide name what out)
  set(missing "")
  foreach(requirement ${ARGN})
    string(FIND "${requirement}" "=" split)
    string(SUBSTRING "${requirement}" 0 ${split} variable)
    math(EXPR rest "${split} + 1")
    string(SUBSTRING "${requirement}" ${rest} -1 label)
    if(NOT ${variable})
      list(APPEND missing "${label}")
    endif()
  endforeach()
  if(missing STREQUAL "")
    set(${out} TRUE PARENT_SCOPE)
    return()
  endif()
  list(JOIN missing ", " missing_text)
  if(${name} STREQUAL "AUTO")
    message(STATUS "vevore: ${what} not built, missing ${missing_text} (${name}=AUTO)")
    set(${out} FALSE PARENT_SCOPE)
  else()
    message(FATAL_ERROR "vevore: ${what} needs ${missing_text} (${name}=${${name}})")
  endif()
endfunction()
