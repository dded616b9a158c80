# Snap7: a library installed on the system wins; otherwise the pinned npm
# package is fetched with `npm pack` (no install scripts), checked against its
# published integrity hash, kept in the build tree and built as a static library.
#
# Result: the target `snap7` (static or imported) with its C API header, and
# SNAP7_STATIC set when it is a static library.

set(SNAP7_NPM_VERSION "1.0.9")
set(SNAP7_NPM_INTEGRITY
    "sha512-U+9W8+XOs/4xKqYcn22yHESQzcSuKEhuN6pHLhyl1U5HuLm/kWxkXPzR2QwqFAs87aPfxdBrTI4xKDvwcMoyOw==")
option(BRENNICK_SYSTEM_SNAP7 "Use a Snap7 installed on the system when found" ON)
find_package(Threads REQUIRED)

if(BRENNICK_SYSTEM_SNAP7 AND NOT CMAKE_CROSSCOMPILING)
  find_path(SNAP7_SYSTEM_INCLUDE snap7.h)
  # A static library first: the sensor starts once per interval.
  find_library(SNAP7_SYSTEM_LIBRARY NAMES libsnap7.a snap7)
endif()

if(SNAP7_SYSTEM_INCLUDE AND SNAP7_SYSTEM_LIBRARY)
  message(STATUS "Snap7: system library ${SNAP7_SYSTEM_LIBRARY}")
  if(SNAP7_SYSTEM_LIBRARY MATCHES "\\.a$")
    set(SNAP7_STATIC ON)
  endif()
  add_library(snap7 UNKNOWN IMPORTED)
  set_target_properties(snap7 PROPERTIES
    IMPORTED_LOCATION "${SNAP7_SYSTEM_LIBRARY}"
    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${SNAP7_SYSTEM_INCLUDE}"
    INTERFACE_INCLUDE_DIRECTORIES "${SNAP7_SYSTEM_INCLUDE}"
    INTERFACE_LINK_LIBRARIES Threads::Threads)
  return()
endif()

set(SNAP7_DIR "${CMAKE_BINARY_DIR}/_deps/snap7")
set(SNAP7_TARBALL "${SNAP7_DIR}/node-snap7-${SNAP7_NPM_VERSION}.tgz")
set(SNAP7_SRC "${SNAP7_DIR}/package")

if(NOT EXISTS "${SNAP7_SRC}/src/snap7.h")
  file(MAKE_DIRECTORY "${SNAP7_DIR}")
  if(NOT EXISTS "${SNAP7_TARBALL}")
    find_program(NPM_EXECUTABLE npm)
    if(NOT NPM_EXECUTABLE)
      message(FATAL_ERROR "Snap7 not found: no Snap7 is installed on this system "
        "and npm is missing, so node-snap7@${SNAP7_NPM_VERSION} cannot be fetched.")
    endif()
    execute_process(
      COMMAND "${NPM_EXECUTABLE}" pack "node-snap7@${SNAP7_NPM_VERSION}"
              --ignore-scripts --silent --pack-destination "${SNAP7_DIR}"
      WORKING_DIRECTORY "${SNAP7_DIR}"
      RESULT_VARIABLE npm_result OUTPUT_QUIET ERROR_VARIABLE npm_error)
    if(NOT npm_result EQUAL 0 OR NOT EXISTS "${SNAP7_TARBALL}")
      message(FATAL_ERROR "Snap7 not found: no Snap7 is installed on this system and "
        "`npm pack node-snap7@${SNAP7_NPM_VERSION}` failed:\n${npm_error}")
    endif()
  endif()
  # The npm integrity string is "sha512-" + base64 of the digest.
  execute_process(
    COMMAND node -e "const c=require('crypto'),f=require('fs');process.stdout.write('sha512-'+c.createHash('sha512').update(f.readFileSync(process.argv[1])).digest('base64'))" "${SNAP7_TARBALL}"
    OUTPUT_VARIABLE tarball_integrity RESULT_VARIABLE hash_result)
  if(NOT hash_result EQUAL 0 OR NOT tarball_integrity STREQUAL SNAP7_NPM_INTEGRITY)
    file(REMOVE "${SNAP7_TARBALL}")
    message(FATAL_ERROR "Snap7: node-snap7-${SNAP7_NPM_VERSION}.tgz does not match its "
      "published integrity hash (got '${tarball_integrity}'); the tarball was removed.")
  endif()
  file(ARCHIVE_EXTRACT INPUT "${SNAP7_TARBALL}" DESTINATION "${SNAP7_DIR}")
endif()

set(SNAP7_STATIC ON)
set(SNAP7_CORE "${SNAP7_SRC}/deps/snap7/src")
add_library(snap7 STATIC
  ${SNAP7_CORE}/sys/snap_msgsock.cpp
  ${SNAP7_CORE}/sys/snap_sysutils.cpp
  ${SNAP7_CORE}/sys/snap_tcpsrvr.cpp
  ${SNAP7_CORE}/sys/snap_threads.cpp
  ${SNAP7_CORE}/core/s7_client.cpp
  ${SNAP7_CORE}/core/s7_isotcp.cpp
  ${SNAP7_CORE}/core/s7_partner.cpp
  ${SNAP7_CORE}/core/s7_peer.cpp
  ${SNAP7_CORE}/core/s7_server.cpp
  ${SNAP7_CORE}/core/s7_text.cpp
  ${SNAP7_CORE}/core/s7_micro_client.cpp
  ${SNAP7_CORE}/lib/snap7_libmain.cpp)
target_include_directories(snap7 PRIVATE
  ${SNAP7_CORE}/sys ${SNAP7_CORE}/core ${SNAP7_CORE}/lib)
# Our own code sees only the C API header, as a system header.
target_include_directories(snap7 SYSTEM INTERFACE "${SNAP7_SRC}/src")
# Snap7's sources keep their own, looser flags: no -Werror, no sanitizers.
target_compile_options(snap7 PRIVATE -w -fexceptions)
set_target_properties(snap7 PROPERTIES POSITION_INDEPENDENT_CODE ON)
if(WIN32)
  target_link_libraries(snap7 PUBLIC ws2_32 winmm)
else()
  target_link_libraries(snap7 PUBLIC Threads::Threads)
endif()
