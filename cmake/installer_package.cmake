# The plug-in's Windows Installer package, built with wixl from installer/zezo-daduz.wxs.
#   zezo_plugin_version(out [PATCH_OFFSET n])  the version of plugin/frame/plugin_version.h
#                                              as a.b.c.d (the patch raised by n)
#   zezo_add_installer_package(target DLL dll-target VERSION a.b.c.d OUTPUT file.msi)
#                                              builds and signs the package of that DLL
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/code_signing.cmake)

find_program(ZEZO_WIXL wixl REQUIRED)
set(ZEZO_PACKAGE_SOURCE ${PROJECT_SOURCE_DIR}/installer/zezo-daduz.wxs CACHE INTERNAL "")
set(ZEZO_VERSION_HEADER ${PROJECT_SOURCE_DIR}/plugin/frame/plugin_version.h CACHE INTERNAL "")
# The package's upgrade code, shared by every version so that a newer package finds and
# replaces an older one: never change it. Product codes are made from it and the version, so
# that each version has its own and the same version always the same.
set(ZEZO_UPGRADE_CODE 7F061316-E74D-4535-ACE7-C920A7353EAD CACHE INTERNAL "")

function(zezo_plugin_version out)
  cmake_parse_arguments(V "" "PATCH_OFFSET" "" ${ARGN})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZEZO_VERSION_HEADER})
  file(STRINGS ${ZEZO_VERSION_HEADER} lines REGEX "^#define ZEZO_VERSION_[A-Z]+ [0-9]+$")
  set(parts)
  foreach(part MAJOR MINOR PATCH BUILD)
    set(value)
    foreach(line IN LISTS lines)
      if(line MATCHES "^#define ZEZO_VERSION_${part} ([0-9]+)$")
        set(value ${CMAKE_MATCH_1})
      endif()
    endforeach()
    if(value STREQUAL "")
      message(FATAL_ERROR "${ZEZO_VERSION_HEADER} defines no ZEZO_VERSION_${part}")
    endif()
    if(part STREQUAL "PATCH" AND V_PATCH_OFFSET)
      math(EXPR value "${value} + ${V_PATCH_OFFSET}")
    endif()
    list(APPEND parts ${value})
  endforeach()
  list(JOIN parts "." version)
  set(${out} ${version} PARENT_SCOPE)
endfunction()

function(zezo_add_installer_package target)
  cmake_parse_arguments(P "" "DLL;VERSION;OUTPUT" "" ${ARGN})
  string(UUID product_code NAMESPACE ${ZEZO_UPGRADE_CODE} NAME "zezo_daduz ${P_VERSION}" TYPE SHA1 UPPER)
  get_filename_component(out_dir ${P_OUTPUT} DIRECTORY)
  set(unsigned ${P_OUTPUT}.unsigned)
  # wixl finds files only relative to the source's folder: both are staged side by side.
  set(stage ${CMAKE_CURRENT_BINARY_DIR}/${target}-stage)
  get_filename_component(source_name ${ZEZO_PACKAGE_SOURCE} NAME)
  zezo_sign_file_command(sign ${unsigned} ${P_OUTPUT})
  add_custom_command(OUTPUT ${P_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stage} ${out_dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${ZEZO_PACKAGE_SOURCE} $<TARGET_FILE:${P_DLL}> ${stage}
    COMMAND ${ZEZO_WIXL} -a x86 -D Version=${P_VERSION} -D UpgradeCode=${ZEZO_UPGRADE_CODE}
            -D ProductCode=${product_code}
            -D PluginFile=$<TARGET_FILE_NAME:${P_DLL}> -o ${unsigned} ${stage}/${source_name}
    ${sign}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${unsigned}
    DEPENDS ${ZEZO_PACKAGE_SOURCE} ${P_DLL} zezo_signing_keys
    COMMENT "Making the installer package ${P_OUTPUT}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${P_OUTPUT})
endfunction()
