# Builds pelk_fake_input (cmake -P, on every build of the tests) when what it
# needs is on this machine now: the Wayland client library (pkg-config
# wayland-client), wayland-scanner and KWin's fake-input protocol, all of
# which `scripts/setup --wayland` installs, often after the build folder was
# configured. Without one of them, a presser left from before goes and
# OUTPUT.missing names what is missing, for the end-to-end test to say.
#
#   -DCC=compiler -DSOURCE=FakeInput.c -DWORK=folder -DOUTPUT=program
#   [-DPROTOCOLS=folder holding fake-input.xml]
# With -DCHECK=ON it builds nothing and prints what is missing now, if
# anything (the end-to-end test asks, to tell a missing package from a
# build that has not run since it came).

if(NOT PROTOCOLS)
  set(PROTOCOLS /usr/share/plasma-wayland-protocols)
endif()
set(missing "")
find_program(scanner wayland-scanner)
if(NOT scanner)
  list(APPEND missing "wayland-scanner (libwayland-bin)")
endif()
set(protocol ${PROTOCOLS}/fake-input.xml)
if(NOT EXISTS ${protocol})
  list(APPEND missing "${protocol} (plasma-wayland-protocols)")
endif()
find_program(pkg_config pkg-config)
set(client_flags "")
if(pkg_config)
  execute_process(COMMAND ${pkg_config} --cflags --libs wayland-client
    OUTPUT_VARIABLE client_flags RESULT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(NOT pkg_config OR NOT found EQUAL 0)
  list(APPEND missing "the Wayland client library (libwayland-dev)")
endif()
list(JOIN missing ", " named)

if(CHECK)
  if(missing)
    message(NOTICE "missing ${named}")
  endif()
  return()
endif()

if(missing)
  file(REMOVE ${OUTPUT})
  set(note "not built: missing ${named}; scripts/setup --wayland installs them\n")
  # Written only when it changes, so that the note's time tells when.
  set(old "")
  if(EXISTS ${OUTPUT}.missing)
    file(READ ${OUTPUT}.missing old)
  endif()
  if(NOT old STREQUAL note)
    file(WRITE ${OUTPUT}.missing "${note}")
  endif()
  return()
endif()
file(REMOVE ${OUTPUT}.missing)

# Up to date: newer than its source, the protocol and this script.
set(stale FALSE)
foreach(input ${SOURCE} ${protocol} ${CMAKE_CURRENT_LIST_FILE})
  if(NOT EXISTS ${OUTPUT} OR ${input} IS_NEWER_THAN ${OUTPUT})
    set(stale TRUE)
  endif()
endforeach()
if(NOT stale)
  return()
endif()

file(MAKE_DIRECTORY ${WORK})
foreach(kind client-header private-code)
  set(made ${WORK}/fake-input-client-protocol.h)
  if(kind STREQUAL private-code)
    set(made ${WORK}/fake-input-protocol.c)
  endif()
  execute_process(COMMAND ${scanner} ${kind} ${protocol} ${made} RESULT_VARIABLE scanned)
  if(NOT scanned EQUAL 0)
    message(FATAL_ERROR "wayland-scanner ${kind} ${protocol} failed")
  endif()
endforeach()
separate_arguments(client_flags UNIX_COMMAND "${client_flags}")
execute_process(
  COMMAND ${CC} -O1 -Wall -Wextra -I${WORK} ${SOURCE} ${WORK}/fake-input-protocol.c ${client_flags}
          -o ${OUTPUT}.new
  RESULT_VARIABLE compiled)
if(NOT compiled EQUAL 0)
  file(REMOVE ${OUTPUT}.new)
  message(FATAL_ERROR "pelk_fake_input did not compile")
endif()
file(RENAME ${OUTPUT}.new ${OUTPUT})
message(STATUS "built ${OUTPUT}")
