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
    -fstack-protector-strong
    # libsecret's flags bring -pthread to whatever links it; every target of
    # ours has it, so that all compile alike and share their kind's
    # precompiled header.
    -pthread
    # GCC takes a class in a file of a unity unit for one in a header, and
    # would warn of each class with a member of an anonymous namespace's type.
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<BOOL:$<TARGET_PROPERTY:UNITY_BUILD>>>:-Wno-subobject-linkage>)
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

# Precompiled headers: most of a source's compile time went to parsing the
# standard library, JSON, Qt and GoogleTest headers again in every file. Each
# kind of target shares one precompiled header, made by a small target of its
# own whose compile flags and definitions are a subset of every user's (GCC
# refuses a header made with a definition its user lacks, and warnings are
# errors in CI); a user may add definitions of its own.
#   core         core/ and the test doubles: the standard library and JSON
#   app_core     the QtCore-only areas of app/: core, plus QtCore
#   app_widgets  the other areas of app/: app_core, plus QtGui and QtWidgets
#   core_tests   core's test programs: core, plus GoogleTest
#   app_tests    the application's test programs: app_widgets, plus GoogleTest
#                and QtTest
#   core_bench, app_bench  the benchmarks, as core_tests and app_tests but
#                optimised as the libraries are
option(PELK_PCH "Precompile the common headers of each kind of target" ON)
set(PELK_PCH_DIR ${CMAKE_CURRENT_LIST_DIR}/pch)
set(PELK_PCH_core Standard.h)
set(PELK_PCH_app_core Standard.h QtCore.h)
set(PELK_PCH_app_widgets Standard.h QtCore.h QtWidgets.h)
set(PELK_PCH_core_tests Standard.h GoogleTest.h)
set(PELK_PCH_app_tests Standard.h QtCore.h QtWidgets.h GoogleTest.h QtTest.h)
set(PELK_PCH_core_bench ${PELK_PCH_core_tests})
set(PELK_PCH_app_bench ${PELK_PCH_app_tests})

# The test programs' own sources are not optimised (a test's assertions do
# not depend on how its own code was optimised): they are half of the build,
# and most of their time went to optimising long test bodies. Without
# optimisation there is nothing for _FORTIFY_SOURCE to check with, and glibc
# warns of it; the code under test keeps it.
set(PELK_TEST_OPTIMISATION -O0 -U_FORTIFY_SOURCE)

function(pelk_pch_provider kind)
  set(provider pelk_pch_${kind})
  if(kind MATCHES "_(tests|bench)$")
    # Executables are compiled as position-independent executables, which a
    # header precompiled for a library does not serve.
    add_executable(${provider} EXCLUDE_FROM_ALL ${PELK_PCH_DIR}/Empty.cpp)
    if(kind MATCHES "^core_")
      target_link_libraries(${provider} PRIVATE pelk_test_support GTest::gmock GTest::gtest_main)
    else()
      target_link_libraries(${provider} PRIVATE pelk_app_test_support GTest::gmock GTest::gtest_main)
    endif()
    if(kind MATCHES "_tests$")
      target_compile_options(${provider} PRIVATE ${PELK_TEST_OPTIMISATION})
    endif()
  else()
    add_library(${provider} STATIC EXCLUDE_FROM_ALL ${PELK_PCH_DIR}/Empty.cpp)
    target_link_libraries(${provider} PRIVATE nlohmann_json::nlohmann_json)
    if(kind STREQUAL "app_core")
      target_link_libraries(${provider} PRIVATE Qt6::Core)
      target_compile_definitions(${provider} PRIVATE QT_NO_KEYWORDS)
    elseif(kind STREQUAL "app_widgets")
      target_link_libraries(${provider} PRIVATE Qt6::Core Qt6::Gui Qt6::Widgets)
      target_compile_definitions(${provider} PRIVATE QT_NO_KEYWORDS)
    endif()
  endif()
  pelk_warnings(${provider})
  list(TRANSFORM PELK_PCH_${kind} PREPEND ${PELK_PCH_DIR}/ OUTPUT_VARIABLE headers)
  target_precompile_headers(${provider} PRIVATE ${headers})
endfunction()

# pelk_precompiled(TARGET KIND): TARGET's sources start from KIND's
# precompiled header.
function(pelk_precompiled target kind)
  if(NOT PELK_PCH)
    return()
  endif()
  if(NOT TARGET pelk_pch_${kind})
    pelk_pch_provider(${kind})
  endif()
  target_precompile_headers(${target} REUSE_FROM pelk_pch_${kind})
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

set(PELK_UNITY_TESTS 16 CACHE STRING "Test files compiled together in one unit (1: each on its own)")

# pelk_add_test(NAME SOURCES ... DEPS ... [MAIN lib] [PCH kind]
# [ENVIRONMENT ...]): a test program, its tests run by CTest a suite to a
# process. MAIN names a library that brings its own main() (the app tests'
# Qt mains); ENVIRONMENT adds to the pinned locale and time zone.
function(pelk_add_test name)
  cmake_parse_arguments(ARG "" "MAIN;PCH" "SOURCES;DEPS;ENVIRONMENT" ${ARGN})
  if(NOT ARG_MAIN)
    set(ARG_MAIN GTest::gtest_main)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} pelk_test_support pelk_derivation_memo GTest::gmock ${ARG_MAIN})
  # Every key derivation reaches the memo first (tests/CMakeLists.txt).
  target_link_options(${name} PRIVATE -Wl,--wrap=pelk_pbkdf2_derive)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests/bin)
  pelk_warnings(${name})
  target_compile_options(${name} PRIVATE ${PELK_TEST_OPTIMISATION})
  # Without line tables of their own in the plain build: a failed assertion
  # names its file and line by itself, and crash records and stack traces
  # name the code under test, which keeps its line tables. They cost a
  # tenth of each test source's compile. The sanitizer build keeps them for
  # its reports.
  if(NOT PELK_ASAN)
    target_compile_options(${name} PRIVATE -g0)
  endif()
  # GCC 12 takes a std::string built in place (std::string(n, c) + "z") for
  # a read or write past its end once the standard headers come
  # precompiled; the code is sound and later GCCs do not warn.
  target_compile_options(${name} PRIVATE
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-array-bounds;-Wno-stringop-overflow;-Wno-stringop-overread;-Wno-restrict>)
  if(ARG_PCH)
    pelk_precompiled(${name} ${ARG_PCH})
    # A test program lists no header of its own, so the file moc's output is
    # gathered in stays empty; GCC would still load the whole precompiled
    # header (a quarter of a gigabyte for the app's tests) to compile it.
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp
      PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
  # Compiled sixteen files to a unit: most of a test file's compile went to
  # instantiating the same GoogleTest, Qt and standard templates as its
  # neighbours. Each test file keeps its code in a namespace named after
  # it, so the files of one unit cannot see each other's names. GCC takes a
  # class in an included file for one in a header, and would warn of each
  # test fixture's anonymous base.
  if(PELK_UNITY_TESTS GREATER 1)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${PELK_UNITY_TESTS})
    target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
  # One CTest test per suite (cmake/ListTestSuites.cmake), listed once the
  # program is linked. The environment crosses the command line with | for
  # its list's semicolons.
  set(suites ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
  set(environment LC_ALL=C.UTF-8 TZ=UTC ${ARG_ENVIRONMENT})
  string(REPLACE ";" "|" environment "${environment}")
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D PROGRAM=$<TARGET_FILE:${name}> -D OUT=${suites}
      -D WRAPPER=${PROJECT_SOURCE_DIR}/scripts/run-test-suite -D WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}
      -D ENVIRONMENT=${environment} -P ${PROJECT_SOURCE_DIR}/cmake/ListTestSuites.cmake
    BYPRODUCTS ${suites}
    VERBATIM)
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
  file(WRITE ${include} "if(EXISTS [==[${suites}]==])\n  include([==[${suites}]==])\nelse()\n"
    "  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()

function(pelk_add_bench name)
  cmake_parse_arguments(ARG "" "PCH" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES})
  add_dependencies(pelk_benchmarks ${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  pelk_warnings(${name})
  if(ARG_PCH)
    pelk_precompiled(${name} ${ARG_PCH})
  endif()
endfunction()

# pelk_moc_launcher(VAR): a launcher for moc that leaves out the compiler's
# implicit include folders (cmake/moc-launcher.in); written once per build
# folder.
function(pelk_moc_launcher var)
  set(launcher ${PROJECT_BINARY_DIR}/moc-launcher)
  get_property(written GLOBAL PROPERTY PELK_MOC_LAUNCHER_WRITTEN)
  if(NOT written)
    get_target_property(PELK_MOC_EXECUTABLE Qt6::moc LOCATION)
    set(patterns "")
    foreach(folder ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
      list(APPEND patterns "\"-I${folder}\"")
    endforeach()
    list(JOIN patterns "|" PELK_MOC_SKIPPED_PATTERNS)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/moc-launcher.in ${launcher} @ONLY
      FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set_property(GLOBAL PROPERTY PELK_MOC_LAUNCHER_WRITTEN TRUE)
  endif()
  set(${var} ${launcher} PARENT_SCOPE)
endfunction()

# pelk_app_target(TARGET): what every Qt target of ours shares. Qt's
# `signals`/`slots`/`emit` keywords are off (Q_SIGNALS, Q_EMIT instead); moc
# runs automatically, and its generated code is compiled without our
# warnings, which it was not written to.
function(pelk_app_target target)
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  pelk_moc_launcher(launcher)
  set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${launcher})
  target_compile_definitions(${target} PUBLIC QT_NO_KEYWORDS)
  pelk_warnings(${target})
  get_target_property(autogen_dir ${target} AUTOGEN_BUILD_DIR)
  if(NOT autogen_dir)
    set(autogen_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen)
  endif()
  set_source_files_properties(${autogen_dir}/mocs_compilation.cpp PROPERTIES COMPILE_OPTIONS "-w")
endfunction()
