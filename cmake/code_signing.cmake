# Test code signing, made at build time in the build tree (never committed): a test root CA,
# a code-signing certificate it issues, and an unrelated self-signed certificate that no one
# trusts. tools/wine-prefix.sh trust adds the root to the test prefix's Root store.
#   zezo_sign_target(target [PRODUCT])  signs the target's file in place after each link
#   zezo_sign_file_command(out_var in out) the command that signs file `in` into `out` with
#                                         the product's certificate (an .msi as well as a PE)
#
# The product's own files (the plug-in and its installer package) are signed with the test
# certificate unless a release certificate is given in the environment when the build is
# configured (tools/build.sh configures at every run):
#   ZEZO_SIGN_PKCS12=file.p12                         or
#   ZEZO_SIGN_CERT=chain.pem  ZEZO_SIGN_KEY=key.pem   (certificate chain and private key)
#   ZEZO_SIGN_PASSWORD_FILE=file    optional: the file that holds the password of either
#   ZEZO_SIGN_TIMESTAMP_URL=url     optional: an RFC 3161 time-stamping server
# The library stand-in and the test variants are always signed with the test certificates.
include_guard(GLOBAL)

find_program(ZEZO_OPENSSL openssl REQUIRED)
find_program(ZEZO_OSSLSIGNCODE osslsigncode REQUIRED)

# Cache entries, not plain variables: the first directory that includes this file defines
# them, and every later includer (the guard skips the file) must still see them.
set(ZEZO_SIGNING_DIR ${CMAKE_BINARY_DIR}/signing CACHE INTERNAL "")
set(ZEZO_TEST_ROOT_CERT_DER ${ZEZO_SIGNING_DIR}/test-root-ca.der CACHE INTERNAL "")
set(ZEZO_SIGNING_CERT ${ZEZO_SIGNING_DIR}/code-signing.pem CACHE INTERNAL "")
set(ZEZO_SIGNING_KEY ${ZEZO_SIGNING_DIR}/code-signing.key CACHE INTERNAL "")
set(ZEZO_UNTRUSTED_CERT ${ZEZO_SIGNING_DIR}/untrusted.pem CACHE INTERNAL "")
set(ZEZO_UNTRUSTED_KEY ${ZEZO_SIGNING_DIR}/untrusted.key CACHE INTERNAL "")

file(MAKE_DIRECTORY ${ZEZO_SIGNING_DIR})
file(WRITE ${ZEZO_SIGNING_DIR}/code-signing.ext
  "basicConstraints=critical,CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n")

set(_root_key ${ZEZO_SIGNING_DIR}/test-root-ca.key)
set(_root_pem ${ZEZO_SIGNING_DIR}/test-root-ca.pem)
set(_csr ${ZEZO_SIGNING_DIR}/code-signing.csr)
add_custom_command(
  OUTPUT ${ZEZO_TEST_ROOT_CERT_DER} ${ZEZO_SIGNING_CERT} ${ZEZO_SIGNING_KEY}
         ${ZEZO_UNTRUSTED_CERT} ${ZEZO_UNTRUSTED_KEY}
  COMMAND ${ZEZO_OPENSSL} req -x509 -newkey rsa:2048 -sha256 -days 3650 -nodes
          -keyout ${_root_key} -out ${_root_pem} -subj "/CN=Zezo Daduz Test Root CA"
          -addext "basicConstraints=critical,CA:TRUE"
          -addext "keyUsage=critical,keyCertSign,cRLSign"
  COMMAND ${ZEZO_OPENSSL} x509 -in ${_root_pem} -outform DER -out ${ZEZO_TEST_ROOT_CERT_DER}
  COMMAND ${ZEZO_OPENSSL} req -new -newkey rsa:2048 -sha256 -nodes
          -keyout ${ZEZO_SIGNING_KEY} -out ${_csr} -subj "/CN=Zezo Daduz Test Code Signing"
  COMMAND ${ZEZO_OPENSSL} x509 -req -in ${_csr} -CA ${_root_pem} -CAkey ${_root_key}
          -set_serial 2 -days 3650 -sha256 -extfile ${ZEZO_SIGNING_DIR}/code-signing.ext
          -out ${ZEZO_SIGNING_CERT}
  COMMAND ${ZEZO_OPENSSL} req -x509 -newkey rsa:2048 -sha256 -days 3650 -nodes
          -keyout ${ZEZO_UNTRUSTED_KEY} -out ${ZEZO_UNTRUSTED_CERT}
          -subj "/CN=Zezo Daduz Untrusted Signer" -addext "extendedKeyUsage=codeSigning"
  WORKING_DIRECTORY ${ZEZO_SIGNING_DIR}
  COMMENT "Making the test signing certificates"
  VERBATIM)
add_custom_target(zezo_signing_keys DEPENDS ${ZEZO_TEST_ROOT_CERT_DER} ${ZEZO_SIGNING_CERT})

# The signer arguments for the test files and for the product's files (cache entries, as
# above).
function(zezo_require_file variable)
  if(NOT EXISTS "$ENV{${variable}}")
    message(FATAL_ERROR "${variable} names a file that does not exist: $ENV{${variable}}")
  endif()
endfunction()
set(signer_args -certs ${ZEZO_SIGNING_CERT} -key ${ZEZO_SIGNING_KEY})
set(ZEZO_TEST_SIGNER_ARGS ${signer_args} CACHE INTERNAL "")
if(DEFINED ENV{ZEZO_SIGN_PKCS12} AND NOT "$ENV{ZEZO_SIGN_PKCS12}" STREQUAL "")
  zezo_require_file(ZEZO_SIGN_PKCS12)
  set(signer_args -pkcs12 $ENV{ZEZO_SIGN_PKCS12})
  set(ZEZO_PRODUCT_SIGNER "the certificate in $ENV{ZEZO_SIGN_PKCS12}")
elseif(NOT "$ENV{ZEZO_SIGN_CERT}$ENV{ZEZO_SIGN_KEY}" STREQUAL "")
  zezo_require_file(ZEZO_SIGN_CERT)
  zezo_require_file(ZEZO_SIGN_KEY)
  set(signer_args -certs $ENV{ZEZO_SIGN_CERT} -key $ENV{ZEZO_SIGN_KEY})
  set(ZEZO_PRODUCT_SIGNER "the certificate $ENV{ZEZO_SIGN_CERT}")
else()
  set(ZEZO_PRODUCT_SIGNER "the test certificate")
endif()
if(NOT ZEZO_PRODUCT_SIGNER STREQUAL "the test certificate")
  if(NOT "$ENV{ZEZO_SIGN_PASSWORD_FILE}" STREQUAL "")
    zezo_require_file(ZEZO_SIGN_PASSWORD_FILE)
    list(APPEND signer_args -readpass $ENV{ZEZO_SIGN_PASSWORD_FILE})
  endif()
  if(NOT "$ENV{ZEZO_SIGN_TIMESTAMP_URL}" STREQUAL "")
    list(APPEND signer_args -ts $ENV{ZEZO_SIGN_TIMESTAMP_URL})
  endif()
endif()
set(ZEZO_PRODUCT_SIGNER_ARGS ${signer_args} CACHE INTERNAL "")
message(STATUS "The plug-in and its package are signed with ${ZEZO_PRODUCT_SIGNER}")

function(zezo_sign_file_command out_var in out)
  set(${out_var}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${out}
    COMMAND ${ZEZO_OSSLSIGNCODE} sign ${ZEZO_PRODUCT_SIGNER_ARGS} -h sha256 -in ${in} -out ${out}
    PARENT_SCOPE)
endfunction()

# Signs the target's file in place after each link (osslsigncode writes a new file, which then
# replaces the target's). With VARIANTS dir, also leaves there, for the tests that must see a
# library refused: <name>-unsigned, <name>-altered (signed, then one byte of the DOS stub
# changed, which the signed digest covers) and <name>-untrusted (signed by the self-signed
# certificate that no root vouches for).
function(zezo_sign_target target)
  cmake_parse_arguments(S "PRODUCT" "VARIANTS" "" ${ARGN})
  set(signer ${ZEZO_TEST_SIGNER_ARGS})
  if(S_PRODUCT)
    set(signer ${ZEZO_PRODUCT_SIGNER_ARGS})
  endif()
  add_dependencies(${target} zezo_signing_keys)
  set(file $<TARGET_FILE:${target}>)
  set(commands)
  if(S_VARIANTS)
    set(stem ${S_VARIANTS}/$<TARGET_FILE_BASE_NAME:${target}>)
    list(APPEND commands
      COMMAND ${CMAKE_COMMAND} -E make_directory ${S_VARIANTS}
      COMMAND ${CMAKE_COMMAND} -E copy ${file} ${stem}-unsigned.dll
      COMMAND ${CMAKE_COMMAND} -E rm -f ${stem}-untrusted.dll
      COMMAND ${ZEZO_OSSLSIGNCODE} sign -certs ${ZEZO_UNTRUSTED_CERT} -key ${ZEZO_UNTRUSTED_KEY}
              -h sha256 -in ${stem}-unsigned.dll -out ${stem}-untrusted.dll)
  endif()
  list(APPEND commands
    COMMAND ${CMAKE_COMMAND} -E rm -f ${file}.signed
    COMMAND ${ZEZO_OSSLSIGNCODE} sign ${signer} -h sha256 -in ${file} -out ${file}.signed
    COMMAND ${CMAKE_COMMAND} -E rename ${file}.signed ${file})
  if(S_VARIANTS)
    list(APPEND commands
      COMMAND ${CMAKE_COMMAND} -E copy ${file} ${stem}-altered.dll
      COMMAND sh -c "printf X | dd of=\"$1\" bs=1 seek=78 conv=notrunc status=none" sh
              ${stem}-altered.dll)
  endif()
  add_custom_command(TARGET ${target} POST_BUILD ${commands} VERBATIM)
endfunction()
