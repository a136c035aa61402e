# Outside sources, built for the target from their Debian packages (tools/setup.sh
# unpacks them); nothing of them is kept in the repository.

# TinyXML is built from a copy of the fetched source with our patches applied (each patch
# file says why). The copy is made again whenever the source or a patch changes, so the
# fetched tree is never edited and re-running is always safe.
set(TINYXML_SOURCE_DIR ${ZEZO_THIRD_PARTY_DIR}/tinyxml)
set(TINYXML_DIR ${CMAKE_BINARY_DIR}/tinyxml-patched)
set(TINYXML_FILES tinyxml.h tinyxml.cpp tinyxmlparser.cpp tinyxmlerror.cpp tinystr.h tinystr.cpp)
set(TINYXML_PATCHES   # applied in this order
  ${CMAKE_CURRENT_LIST_DIR}/patches/tinyxml-nesting-bound.patch
  ${CMAKE_CURRENT_LIST_DIR}/patches/tinyxml-own-nodes-while-parsing.patch)
if(NOT EXISTS ${TINYXML_SOURCE_DIR}/tinyxml.h)
  message(FATAL_ERROR "TinyXML source missing in ${TINYXML_SOURCE_DIR}: run tools/setup.sh")
endif()
set(tinyxml_inputs)
foreach(f ${TINYXML_FILES})
  list(APPEND tinyxml_inputs ${TINYXML_SOURCE_DIR}/${f})
endforeach()
list(APPEND tinyxml_inputs ${TINYXML_PATCHES})
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${tinyxml_inputs})
set(tinyxml_stamp "")
foreach(f ${tinyxml_inputs})
  file(SHA256 ${f} hash)
  string(APPEND tinyxml_stamp "${hash}\n")
endforeach()
set(tinyxml_old_stamp "")
if(EXISTS ${TINYXML_DIR}/patched.stamp)
  file(READ ${TINYXML_DIR}/patched.stamp tinyxml_old_stamp)
endif()
if(NOT tinyxml_stamp STREQUAL tinyxml_old_stamp)
  find_program(PATCH_PROGRAM patch REQUIRED)
  file(REMOVE_RECURSE ${TINYXML_DIR})
  file(MAKE_DIRECTORY ${TINYXML_DIR})
  foreach(f ${TINYXML_FILES})
    file(COPY ${TINYXML_SOURCE_DIR}/${f} DESTINATION ${TINYXML_DIR})
  endforeach()
  foreach(p ${TINYXML_PATCHES})
    execute_process(COMMAND ${PATCH_PROGRAM} -p1 --quiet --forward --batch -d ${TINYXML_DIR} -i ${p}
                    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "TinyXML patch ${p} does not apply:\n${out}")
    endif()
  endforeach()
  file(WRITE ${TINYXML_DIR}/patched.stamp "${tinyxml_stamp}")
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
