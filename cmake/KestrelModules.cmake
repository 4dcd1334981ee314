# Helpers that keep each source folder's CMakeLists.txt to a line or two.

# kestrel_headers(<target> <scope> <folder> [EXCLUDE <folders...>])
# Gives <target> the headers of <folder> (below src/) and nothing else: a tree
# of links to them under the build folder, named as they are included
# ("model/object/TarnObject.h"). A library reaches another's headers only
# through linking it, so an include that points up the layers fails to build.
function(kestrel_headers target scope folder)
  cmake_parse_arguments(H "" "" "EXCLUDE" ${ARGN})
  file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR}/src ${folder})
  if(_rel MATCHES "^\\.\\.")
    return()  # outside src/: the caller names its own include folder
  endif()
  set(_tree ${CMAKE_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${_tree})
  file(GLOB_RECURSE _headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/src ${folder}/*.h)
  foreach(_skip IN LISTS H_EXCLUDE)
    file(RELATIVE_PATH _skip_rel ${PROJECT_SOURCE_DIR}/src ${_skip})
    list(FILTER _headers EXCLUDE REGEX "^${_skip_rel}/")
  endforeach()
  foreach(_h IN LISTS _headers)
    get_filename_component(_d ${_tree}/${_h} DIRECTORY)
    file(MAKE_DIRECTORY ${_d})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${_h} ${_tree}/${_h} SYMBOLIC COPY_ON_ERROR)
  endforeach()
  file(MAKE_DIRECTORY ${_tree})
  target_include_directories(${target} ${scope} ${_tree})
endfunction()

# kestrel_module(<target> [WX] [DEPS <targets...>])
# A static library of every .cpp below the calling folder. WX marks a library
# that may include wxWidgets; it gets the precompiled wx header. A subfolder
# with a CMakeLists.txt of its own is another library and is left out.
function(kestrel_module target)
  cmake_parse_arguments(M "WX" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # A subfolder with its own CMakeLists.txt is a library of its own.
  file(GLOB_RECURSE _nested CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  set(_nested_dirs "")
  foreach(_list IN LISTS _nested)
    get_filename_component(_dir ${_list} DIRECTORY)
    list(FILTER _src EXCLUDE REGEX "^${_dir}/")
    list(APPEND _nested_dirs ${_dir})
  endforeach()
  if(_src)
    add_library(${target} STATIC ${_src})
    target_link_libraries(${target} PUBLIC ${M_DEPS})
    set(_scope PUBLIC)
  else()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${M_DEPS})
    set(_scope INTERFACE)
  endif()
  kestrel_headers(${target} ${_scope} ${CMAKE_CURRENT_SOURCE_DIR} EXCLUDE ${_nested_dirs})
  if(M_WX)
    target_link_libraries(${target} ${_scope} kestrel_wx)
    if(_src)
      target_precompile_headers(${target} REUSE_FROM kestrel_wx_pch)
    endif()
  endif()
endfunction()

# kestrel_test(<name> [WX] [XVFB] [DEPS <targets...>] [SOURCES <files...>])
# A GoogleTest executable of every .cpp in the calling folder (or SOURCES).
# XVFB runs it under its own virtual display.
function(kestrel_test name)
  cmake_parse_arguments(T "WX;XVFB" "TIMEOUT" "DEPS;SOURCES" ${ARGN})
  if(T_SOURCES)
    set(_src ${T_SOURCES})
  else()
    file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_executable(${name} ${_src})
  target_link_libraries(${name} PRIVATE ${T_DEPS} kestrel_testsupport GTest::gtest GTest::gmock)
  if(T_WX)
    target_link_libraries(${name} PRIVATE kestrel_wx kestrel_testsupport_wx)
    target_precompile_headers(${name} REUSE_FROM kestrel_wx_pch)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  # Only ends a hung run: a loaded machine may take many times the quiet time.
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 1200)
  endif()
  if(T_XVFB)
    add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/scripts/run-gui-test.sh $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "KESTREL_SOURCE_DIR=${PROJECT_SOURCE_DIR};KESTREL_INSTALL_TREE=${KESTREL_INSTALL_TREE}")
endfunction()

# kestrel_node_test(<name> <script or folder>): runs `node --test` on it.
function(kestrel_node_test name path)
  cmake_parse_arguments(N "" "TIMEOUT" "" ${ARGN})
  if(NOT N_TIMEOUT)
    set(N_TIMEOUT 1200)
  endif()
  add_test(NAME ${name} COMMAND node --test --test-reporter=spec ${path}
           WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${N_TIMEOUT}
    ENVIRONMENT "KESTREL_SOURCE_DIR=${PROJECT_SOURCE_DIR};KESTREL_INSTALL_TREE=${KESTREL_INSTALL_TREE};KESTREL_BUILD_DIR=${CMAKE_BINARY_DIR}")
endfunction()
