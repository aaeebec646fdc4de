# Adds every direct child folder of DIR that has a CMakeLists.txt, in name order.
function(varnelo_add_subdirectories dir)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${dir}
       ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt)
      add_subdirectory(${dir}/${child})
    endif()
  endforeach()
endfunction()

# varnelo_fenced_root(OUT DIR)
# A folder in the build tree that holds only a link to DIR, so DIR's headers are included as
# "<DIR's name>/<Header>.h" without the repository root, and with it every other layer, becoming
# includable too.
function(varnelo_fenced_root out dir)
  get_filename_component(name ${dir} NAME)
  set(root ${CMAKE_BINARY_DIR}/include-roots/${name})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${dir} ${root}/${name} SYMBOLIC)
  set(${out} ${root} PARENT_SCOPE)
endfunction()

# varnelo_library(NAME SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A static library whose headers are included as "<module>/<Header>.h" from the folder above;
# a module at the repository root gets a fenced root of its own.
function(varnelo_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  get_filename_component(parent ${CMAKE_CURRENT_SOURCE_DIR} DIRECTORY)
  if(parent STREQUAL PROJECT_SOURCE_DIR)
    varnelo_fenced_root(parent ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  target_include_directories(${name} PUBLIC ${parent})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

# varnelo_test(NAME [THREADED] SOURCES ... LIBS ...)
# One GoogleTest program on the shared harness (fresh sandbox, manual main clock, no internet);
# ctest runs each test case as its own process. Every program is built by the target
# test_programs, so a build can make its tests without the benchmarks. THREADED programs also run
# under ThreadSanitizer (label "threaded", built by the target threaded_tests).
function(varnelo_test name)
  cmake_parse_arguments(ARG "THREADED" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} varnelo_test_support GTest::gmock)
  if(NOT TARGET test_programs)
    add_custom_target(test_programs)
  endif()
  add_dependencies(test_programs ${name})
  set(labels unit)
  if(ARG_THREADED)
    set(labels threaded)
    if(NOT TARGET threaded_tests)
      add_custom_target(threaded_tests)
    endif()
    add_dependencies(threaded_tests ${name})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 300 LABELS "${labels}")
endfunction()

# varnelo_valgrind_test(NAME)
# Runs the test program NAME once more, whole, under Valgrind (label "valgrind"), in builds
# without sanitizers. The sanitizers see only instrumented code, so a write past our buffer made
# inside a system library (libswscale, libjpeg-turbo) escapes them; Valgrind sees every write
# but cannot run a sanitized program. Where Valgrind refuses the processor before the program
# starts (scripts/valgrind-or-skip), the case is skipped with Valgrind's reason.
function(varnelo_valgrind_test name)
  if(CMAKE_CXX_FLAGS MATCHES "-fsanitize")
    return()
  endif()
  find_program(VALGRIND valgrind REQUIRED)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME ${name}_valgrind
           COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/valgrind-or-skip
                   ${VALGRIND} --error-exitcode=1 --quiet $<TARGET_FILE:${name}>)
  set_tests_properties(${name}_valgrind PROPERTIES LABELS valgrind TIMEOUT 600
                       SKIP_RETURN_CODE 77)
endfunction()

# varnelo_program_allocator(TARGET)
# With VARNELO_FAST_ALLOCATOR, the program allocates through mimalloc. Decoding a page makes
# thousands of short strings, and glibc's malloc made the whole decode about 15 % slower.
function(varnelo_program_allocator target)
  if(VARNELO_FAST_ALLOCATOR)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/Varnelo/shell/ProgramAllocator.cpp)
    target_link_libraries(${target} PRIVATE mimalloc)
  endif()
endfunction()

# varnelo_benchmark(NAME [MAIN_THREAD] SOURCES ... LIBS ...)
# MAIN_THREAD: the program's main binds its thread as the main thread before the benchmarks run.
function(varnelo_benchmark name)
  cmake_parse_arguments(ARG "MAIN_THREAD" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  if(ARG_MAIN_THREAD)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench/MainThreadMain.cpp)
    target_link_libraries(${name} PRIVATE dispatch)
  endif()
  varnelo_program_allocator(${name})
endfunction()

# varnelo_app_library(NAME SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A static library of the application; its headers are included as "Varnelo/<area>/<Header>.h",
# so they never clash with a platform module of the same name (media, ui).
function(varnelo_app_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  varnelo_fenced_root(root ${PROJECT_SOURCE_DIR}/Varnelo)
  target_include_directories(${name} PUBLIC ${root})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()
