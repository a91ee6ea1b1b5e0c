# Build helpers shared by every folder.

# kvx_version_info(<target> DESCRIPTION <text> ORIGINAL_FILENAME <name>
#                  [INTERNAL_NAME <name>] [PRODUCT_NAME <text>] [VERSION <a.b.c.d>])
# Gives the target its own version record, read back by ReadVersionInfo.
# Product name and version default to the project's ("Korvex", a.b.c.0).
function(kvx_version_info target)
  cmake_parse_arguments(V "" "DESCRIPTION;ORIGINAL_FILENAME;INTERNAL_NAME;PRODUCT_NAME;VERSION" "" ${ARGN})
  if(NOT V_INTERNAL_NAME)
    set(V_INTERNAL_NAME ${target})
  endif()
  if(NOT V_PRODUCT_NAME)
    set(V_PRODUCT_NAME "Korvex")
  endif()
  if(V_VERSION)
    string(REPLACE "." ";" parts "${V_VERSION}")
    list(LENGTH parts n)
    if(NOT n EQUAL 4)
      message(FATAL_ERROR "kvx_version_info(${target}): VERSION needs four numbers, got ${V_VERSION}")
    endif()
    list(GET parts 0 KVX_VI_MAJOR)
    list(GET parts 1 KVX_VI_MINOR)
    list(GET parts 2 KVX_VI_RELEASE)
    list(GET parts 3 KVX_VI_BUILD)
    set(KVX_VI_PRODUCT_VERSION "${V_VERSION}")
  else()
    set(KVX_VI_MAJOR ${PROJECT_VERSION_MAJOR})
    set(KVX_VI_MINOR ${PROJECT_VERSION_MINOR})
    set(KVX_VI_RELEASE ${PROJECT_VERSION_PATCH})
    set(KVX_VI_BUILD 0)
    set(KVX_VI_PRODUCT_VERSION "${PROJECT_VERSION}")
  endif()
  set(KVX_VI_DESCRIPTION "${V_DESCRIPTION}")
  set(KVX_VI_ORIGINAL_FILENAME "${V_ORIGINAL_FILENAME}")
  set(KVX_VI_INTERNAL_NAME "${V_INTERNAL_NAME}")
  set(KVX_VI_PRODUCT_NAME "${V_PRODUCT_NAME}")
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_versioninfo.cpp)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/versioninfo.cpp.in ${out} @ONLY)
  target_sources(${target} PRIVATE ${out})
endfunction()

# kvx_embed_resources(<target> <id> <file> [<id> <file> ...])
# Packs each file at build time (zlib, with the "ZLB" head) and links the
# packed bytes into the target under its numeric resource id.
function(kvx_embed_resources target)
  set(args ${ARGN})
  set(pack_args)
  set(deps)
  while(args)
    list(POP_FRONT args id file)
    get_filename_component(abs ${file} ABSOLUTE)
    list(APPEND pack_args ${id} ${abs})
    list(APPEND deps ${abs})
  endwhile()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND kvxpack ${out} ${pack_args}
    DEPENDS kvxpack ${deps}
    COMMENT "Packing resources of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()

# kvx_add_test_binary(<name> SOURCES <files...> DATA_DIR <folder> LIBS <libs...> [WIDGETS | GUI]
#                     [ALONE <files...>] [OWN_PCH])
# One test binary run through CTest; its fixtures are found in DATA_DIR.
# ALONE names test files (as given in SOURCES, or by file name) that keep
# compiling on their own in a unity build: they define helpers under names
# another file of their batch uses. OWN_PCH: the binary compiles its own
# precompiled header, as its libraries bring other Qt modules than the first
# binary of its kind (the compiler refuses a header made with other modules).
function(kvx_add_test_binary name)
  cmake_parse_arguments(T "WIDGETS;GUI;OWN_PCH" "DATA_DIR" "SOURCES;LIBS;ALONE" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  foreach(alone ${T_ALONE})
    foreach(src ${T_SOURCES})
      get_filename_component(src_name ${src} NAME)
      if(src STREQUAL alone OR src_name STREQUAL alone)
        set_source_files_properties(${src} TARGET_DIRECTORY ${name} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endforeach()
  if(T_WIDGETS)
    target_link_libraries(${name} PRIVATE kvx_test_main_widgets)
  elseif(T_GUI)
    target_link_libraries(${name} PRIVATE kvx_test_main_gui)
  else()
    target_link_libraries(${name} PRIVATE kvx_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE KVX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  # The fixtures' folder comes from a header of the binary's own
  # (kvxtestdata.h), not the command line, so that the binaries of one kind
  # can share one precompiled header (below).
  set(data_header_dir ${CMAKE_CURRENT_BINARY_DIR}/${name}_include)
  file(CONFIGURE OUTPUT ${data_header_dir}/kvxtestdata.h
    CONTENT "#pragma once\n#define KVX_TEST_DATA_DIR \"${T_DATA_DIR}\"\n" @ONLY)
  target_include_directories(${name} PRIVATE ${data_header_dir})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # Test sources share gtest, the standard library and (for window tests) the
  # Qt Widgets headers: parsing them once per binary halves the build. The
  # first binary of each kind (plain, Qt Gui, Qt Widgets) compiles the
  # precompiled header and the others of its kind use it: the header holds
  # nothing that differs between them, and each costs a minute to compile.
  if(T_WIDGETS)
    set(kind WIDGETS)
  elseif(T_GUI)
    set(kind GUI)
  else()
    set(kind PLAIN)
  endif()
  get_property(pch_owner GLOBAL PROPERTY KVX_TEST_PCH_${kind})
  if(pch_owner AND NOT T_OWN_PCH)
    target_precompile_headers(${name} REUSE_FROM ${pch_owner})
  else()
    if(NOT pch_owner)
      set_property(GLOBAL PROPERTY KVX_TEST_PCH_${kind} ${name})
    endif()
    target_precompile_headers(${name} PRIVATE <gtest/gtest.h> <gmock/gmock.h> <string> <vector> <memory> <functional> <algorithm> <filesystem>)
    if(T_WIDGETS)
      target_precompile_headers(${name} PRIVATE <QtWidgets/QtWidgets>)
    elseif(T_GUI)
      target_precompile_headers(${name} PRIVATE <QtGui/QtGui>)
    endif()
  endif()
  # A test binary compiles its files in batches of eight with KVX_UNITY, one
  # compiler run a batch: the test headers, gtest's and Qt's templates are
  # parsed and instantiated once a batch instead of once a file.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${KVX_UNITY} UNITY_BUILD_BATCH_SIZE 8)
  if(KVX_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # A fixture of a file's anonymous namespace is no fault when the file is
    # compiled inside its batch's file.
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  # One process per binary: starting a sanitized Qt test process costs far
  # more than most tests, and the binaries keep their tests independent.
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
endfunction()

# kvx_add_test_area(<name> LIBS <libs...> [WIDGETS | GUI] [ALONE <files...>] [OWN_PCH])
# One test binary per area from every *_test.cpp beside the calling CMakeLists.
function(kvx_add_test_area name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  kvx_add_test_binary(${name} ${ARGN} SOURCES ${sources} DATA_DIR ${CMAKE_CURRENT_SOURCE_DIR}/data)
endfunction()
