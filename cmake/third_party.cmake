# Outside sources, built for the target from their Debian packages (tools/setup.sh
# unpacks them); nothing of them is kept in the repository.

set(TINYXML_DIR ${ZEZO_THIRD_PARTY_DIR}/tinyxml)
if(NOT EXISTS ${TINYXML_DIR}/tinyxml.h)
  message(FATAL_ERROR "TinyXML source missing in ${TINYXML_DIR}: run tools/setup.sh")
endif()
add_library(tinyxml STATIC
  ${TINYXML_DIR}/tinyxml.cpp ${TINYXML_DIR}/tinyxmlparser.cpp
  ${TINYXML_DIR}/tinyxmlerror.cpp ${TINYXML_DIR}/tinystr.cpp)
target_compile_definitions(tinyxml PUBLIC TIXML_USE_STL)
target_include_directories(tinyxml SYSTEM PUBLIC ${TINYXML_DIR})
target_compile_options(tinyxml PRIVATE -w)

set(DUKTAPE_DIR ${ZEZO_THIRD_PARTY_DIR}/duktape/src)
if(EXISTS ${DUKTAPE_DIR}/duktape.c)
  add_library(duktape STATIC ${DUKTAPE_DIR}/duktape.c)
  target_include_directories(duktape SYSTEM PUBLIC ${DUKTAPE_DIR})
  target_compile_options(duktape PRIVATE -w -O2)
endif()

set(GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources (Debian package googletest)")
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(${GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
foreach(t gtest gtest_main gmock gmock_main)
  if(TARGET ${t})
    target_compile_options(${t} PRIVATE -w)
  endif()
endforeach()

# zezo_add_test(name sources... LIBS libs...): one GoogleTest program, run by CTest under Wine.
function(zezo_add_test name)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} gmock gtest_main)
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES TIMEOUT 300)
endfunction()
