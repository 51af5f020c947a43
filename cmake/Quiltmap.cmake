# Build conventions shared by every folder of the project.

set(QUILTMAP_WARNINGS -Wall -Wextra)
option(QUILTMAP_WERROR "Turn compiler warnings into errors" OFF)
if(QUILTMAP_WERROR)
  list(APPEND QUILTMAP_WARNINGS -Werror)
endif()

# Adds each listed folder. A listed folder without a CMakeLists.txt stops the configure:
# a typo or a folder lost in a merge must not drop code from the build in silence. The
# folders listed in QUILTMAP_SKIP, by name or by path from the root, are left out (for
# building beside work in progress).
set(QUILTMAP_SKIP "" CACHE STRING "Folder names not to build")
function(quiltmap_add_subdirectories)
  foreach(dir IN LISTS ARGN)
    get_filename_component(leaf ${dir} NAME)
    file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
    if(leaf IN_LIST QUILTMAP_SKIP OR path IN_LIST QUILTMAP_SKIP)
      continue()
    endif()
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      message(FATAL_ERROR "${path} is listed in ${CMAKE_CURRENT_LIST_FILE} but has no "
                          "CMakeLists.txt")
    endif()
    add_subdirectory(${dir})
  endforeach()
endfunction()

# The include folder of the current source folder for target `name`: a folder of the
# build that holds only a link "Folder/Sub" to the source folder, so that users of the
# target include its headers as "Folder/Sub/File.h" and see no other folder of the
# project. An include of a folder the target does not link fails to compile.
function(quiltmap_public_headers name visibility)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(root ${PROJECT_BINARY_DIR}/include/${name})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT IS_SYMLINK ${root}/${folder})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${name} ${visibility} ${root})
endfunction()

# quiltmap_library(NAME [sources...] [DEPS libs...])
# The library of one folder; its headers are included as "Folder/File.h". Without
# sources it is header-only (an interface library).
function(quiltmap_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    add_library(${name} STATIC ${ARG_UNPARSED_ARGUMENTS})
    target_compile_options(${name} PRIVATE ${QUILTMAP_WARNINGS})
    quiltmap_public_headers(${name} PUBLIC)
    if(ARG_DEPS)
      target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    endif()
  else()
    add_library(${name} INTERFACE)
    quiltmap_public_headers(${name} INTERFACE)
    if(ARG_DEPS)
      target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    endif()
  endif()
endfunction()

# The mesh reader program runs from the folder of the executable that loads meshes:
# executable `name` of the current folder gets a link to it beside it, and the reader
# is built before it.
function(quiltmap_reader_beside name)
  add_dependencies(${name} quiltmap-reader)
  if(NOT IS_SYMLINK ${CMAKE_CURRENT_BINARY_DIR}/quiltmap-reader)
    file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    file(CREATE_LINK ${PROJECT_BINARY_DIR}/quiltmap-reader
         ${CMAKE_CURRENT_BINARY_DIR}/quiltmap-reader SYMBOLIC)
  endif()
endfunction()

# quiltmap_test(NAME sources... [DEPS libs...] [GL] [THREADS] [TIMEOUT seconds])
# A GoogleTest executable registered with CTest; it includes the helpers of its own test
# folder as "tests/Folder/File.h". GL marks tests that need a display (label "gl");
# tools/run-tests starts Xvfb for them. THREADS marks tests of the work the build
# spreads over threads: target thread_tests builds them all and thread-tests.txt in the
# build folder lists their executables, which tools/run-tests runs under
# ThreadSanitizer. TIMEOUT bounds each test case (default 300 s).
function(quiltmap_test name)
  cmake_parse_arguments(ARG "GL;THREADS" "TIMEOUT" "DEPS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_compile_options(${name} PRIVATE ${QUILTMAP_WARNINGS})
  quiltmap_public_headers(${name} PRIVATE)
  target_compile_definitions(${name} PRIVATE
    QUILTMAP_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QUILTMAP_TEST_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  quiltmap_reader_beside(${name})
  if(ARG_GL)
    set(labels gl)
  else()
    set(labels cpu)
  endif()
  if(ARG_THREADS)
    set_property(GLOBAL APPEND PROPERTY QUILTMAP_THREAD_TESTS ${name})
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    PROPERTIES LABELS "${labels}" TIMEOUT ${ARG_TIMEOUT})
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
