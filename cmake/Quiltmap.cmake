# Build conventions shared by every folder of the project.

set(QUILTMAP_WARNINGS -Wall -Wextra)

# Adds each listed folder that holds a CMakeLists.txt; folders without code yet are skipped,
# and so are the folders listed in QUILTMAP_SKIP, by name or by path from the root (for
# building beside work in progress).
set(QUILTMAP_SKIP "" CACHE STRING "Folder names not to build")
function(quiltmap_add_present_subdirectories)
  foreach(dir IN LISTS ARGN)
    get_filename_component(leaf ${dir} NAME)
    file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
    if(leaf IN_LIST QUILTMAP_SKIP OR path IN_LIST QUILTMAP_SKIP)
      continue()
    endif()
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# quiltmap_library(NAME sources... [DEPS libs...])
# A static library of one folder; its headers are included as "Folder/File.h" from the root.
function(quiltmap_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${QUILTMAP_WARNINGS})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# quiltmap_test(NAME sources... [DEPS libs...] [GL] [TIMEOUT seconds])
# A GoogleTest executable registered with CTest. GL marks tests that need a display
# (label "gl"); tools/run-tests starts Xvfb for them. TIMEOUT bounds each of its tests.
function(quiltmap_test name)
  cmake_parse_arguments(ARG "GL" "TIMEOUT" "DEPS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_compile_options(${name} PRIVATE ${QUILTMAP_WARNINGS})
  target_compile_definitions(${name} PRIVATE
    QUILTMAP_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QUILTMAP_TEST_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  if(ARG_GL)
    set(labels gl)
  else()
    set(labels cpu)
  endif()
  set(timeout)
  if(ARG_TIMEOUT)
    set(timeout TIMEOUT ${ARG_TIMEOUT})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    PROPERTIES LABELS "${labels}" ${timeout})
endfunction()

# Loki (small-object allocator): Debian ships it as a static library only.
find_path(LOKI_INCLUDE_DIR loki/SmallObj.h)
find_library(LOKI_LIBRARY NAMES libloki.a loki)
if(LOKI_INCLUDE_DIR AND LOKI_LIBRARY AND NOT TARGET Loki::Loki)
  add_library(Loki::Loki UNKNOWN IMPORTED)
  set_target_properties(Loki::Loki PROPERTIES
    IMPORTED_LOCATION ${LOKI_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${LOKI_INCLUDE_DIR})
endif()
