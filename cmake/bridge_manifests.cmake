# The native-messaging host manifests of zezo-bridge.exe, as the installer package ships them
# beside the program: their identity comes from bridge/host_identity.h, and their "path" is
# the program's name, which the browsers on Windows read relative to the manifest.
#   zezo_bridge_manifests(folder)  writes com.ulo.zezo_daduz.json (Chromium family) and
#                                  com.ulo.zezo_daduz.firefox.json into folder
#   zezo_host_identity_value(out name)  one text of bridge/host_identity.h
include_guard(GLOBAL)

set(ZEZO_HOST_IDENTITY ${PROJECT_SOURCE_DIR}/bridge/host_identity.h CACHE INTERNAL "")

function(zezo_host_identity_value out name)
  file(STRINGS ${ZEZO_HOST_IDENTITY} lines REGEX "^constexpr (char|wchar_t) ${name}\\[\\] = L?\"[^\"]*\";$")
  if(NOT lines MATCHES "\"([^\"]*)\"")
    message(FATAL_ERROR "${ZEZO_HOST_IDENTITY} defines no ${name}")
  endif()
  # A C++ literal's escaped backslashes stand for one each.
  string(REPLACE "\\\\" "\\" value "${CMAKE_MATCH_1}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

function(zezo_bridge_manifests folder)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZEZO_HOST_IDENTITY})
  zezo_host_identity_value(name kHostName)
  zezo_host_identity_value(description kHostDescription)
  zezo_host_identity_value(origin kChromiumExtensionOrigin)
  zezo_host_identity_value(extension kFirefoxExtensionId)
  zezo_host_identity_value(chromium_file kChromiumManifestFile)
  zezo_host_identity_value(firefox_file kFirefoxManifestFile)
  foreach(kind chromium firefox)
    if(kind STREQUAL "chromium")
      set(list "\"allowed_origins\": [\"${origin}\"]")
    else()
      set(list "\"allowed_extensions\": [\"${extension}\"]")
    endif()
    file(WRITE ${folder}/${${kind}_file} "{\n  \"name\": \"${name}\",\n  \"description\": \"${description}\",\n  \"path\": \"zezo-bridge.exe\",\n  \"type\": \"stdio\",\n  ${list}\n}\n")
  endforeach()
endfunction()
