# Shared compile settings and the helpers every folder uses.

# The sanitizer build: our own code runs under AddressSanitizer and
# UndefinedBehaviorSanitizer, and any undefined behaviour stops the program
# instead of printing and carrying on, so the test that reached it fails.
# Third-party code (SQLCipher) stays uninstrumented; every executable links
# the runtimes, whether or not it is one of ours.
set(PELK_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all)
if(PELK_ASAN)
  add_link_options(${PELK_SANITIZER_FLAGS})
  # Every test program carries its own instrumented copy of the libraries:
  # position-dependent programs need no dynamic relocations for it, and the
  # line tables are compressed, which halves each program on disk.
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>
                   -Wl,--compress-debug-sections=zlib)
endif()

# Warnings apply to our own code only; third-party targets stay quiet.
function(pelk_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wundef -Wformat=2 -Wnon-virtual-dtor
    -Wold-style-cast -Woverloaded-virtual -Werror=format-security
    # A missing return in a non-void function is undefined behaviour, not style.
    -Werror=return-type
    -fstack-protector-strong)
  if(PELK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # The fortified string functions bypass the sanitizers' own checks of the
  # same calls, so the sanitizer build leaves them out.
  if(CMAKE_BUILD_TYPE MATCHES "Rel" AND NOT PELK_ASAN)
    target_compile_definitions(${target} PRIVATE _FORTIFY_SOURCE=2)
  endif()
  if(PELK_ASAN)
    target_compile_options(${target} PRIVATE ${PELK_SANITIZER_FLAGS} -fno-omit-frame-pointer)
    # GCC's flow analysis of instrumented code warns of uninitialised values
    # that are not; the plain build keeps the warning.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
    # Lets a test that starves the process of what the sanitizer runtime
    # itself needs say so and skip.
    target_compile_definitions(${target} PRIVATE PELK_SANITIZED)
  endif()
endfunction()

# pelk_add_library(NAME SOURCES ... DEPS ...): one static library per area.
function(pelk_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  add_library(pelk::${name} ALIAS ${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  pelk_warnings(${name})
endfunction()

# pelk_add_test(NAME SOURCES ... DEPS ... [KEYRING]): one executable per test
# file, discovered by CTest. KEYRING marks tests that talk to the real Secret
# Service; the test script provides a private bus for them.
# MAIN names a library that brings its own main() (the app tests' Qt
# mains); ENVIRONMENT adds to the pinned locale and time zone.
function(pelk_add_test name)
  cmake_parse_arguments(ARG "" "MAIN" "SOURCES;DEPS;ENVIRONMENT" ${ARGN})
  if(NOT ARG_MAIN)
    set(ARG_MAIN GTest::gtest_main)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} pelk_test_support GTest::gmock ${ARG_MAIN})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests/bin)
  pelk_warnings(${name})
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "LC_ALL=C.UTF-8;TZ=UTC;${ARG_ENVIRONMENT}")
endfunction()

function(pelk_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  pelk_warnings(${name})
endfunction()

# pelk_app_target(TARGET): what every Qt target of ours shares. Qt's
# `signals`/`slots`/`emit` keywords are off (Q_SIGNALS, Q_EMIT instead); moc
# runs automatically, and its generated code is compiled without our
# warnings, which it was not written to.
function(pelk_app_target target)
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  target_compile_definitions(${target} PUBLIC QT_NO_KEYWORDS)
  pelk_warnings(${target})
  get_target_property(autogen_dir ${target} AUTOGEN_BUILD_DIR)
  if(NOT autogen_dir)
    set(autogen_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen)
  endif()
  set_source_files_properties(${autogen_dir}/mocs_compilation.cpp PROPERTIES COMPILE_OPTIONS "-w")
endfunction()
