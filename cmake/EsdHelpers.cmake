# One helper per kind of target, so that every subsystem folder is built the same way.
#
# esd_subsystem(NAME DEPENDS <libs> [UI_DEPENDS <libs>])
#   builds esd_<NAME> from src/<NAME>/*.cpp (Qt6::Core and the logic it needs) and,
#   when src/<NAME>/ui holds sources, esd_<NAME>_ui from them (Widgets).
function(esd_subsystem name)
    cmake_parse_arguments(ARG "" "" "DEPENDS;UI_DEPENDS" ${ARGN})
    file(GLOB logic_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_library(esd_${name} STATIC ${logic_sources} ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
    target_include_directories(esd_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(esd_${name} PUBLIC Qt6::Core ${ARG_DEPENDS})
    file(GLOB ui_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.h)
    # The windows library always exists, so that what links it need not know whether it has windows yet.
    add_library(esd_${name}_ui STATIC ${ui_sources} ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
    target_link_libraries(esd_${name}_ui PUBLIC esd_${name} Qt6::Widgets ${ARG_UI_DEPENDS})
endfunction()

# esd_test_folder(NAME LINKS <libs> [SANITIZED])
#   one test program per folder of tests/, from every *Test.cpp in it plus tests/support.
#   SANITIZED: the test command runs this folder again under the sanitizers.
function(esd_test_folder name)
    cmake_parse_arguments(ARG "SANITIZED" "" "LINKS" ${ARGN})
    # One value per property: gtest_discover_tests splits lists into separate properties. The test main sets
    # the platform and the locale itself.
    set(labels unit)
    if(ARG_SANITIZED)
        set(labels sanitized)
    endif()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(${name}_tests ${sources})
    target_link_libraries(${name}_tests PRIVATE esd_test_support ${ARG_LINKS} GTest::gtest GTest::gmock)
    gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS ${labels})
    if(ARG_SANITIZED)
        add_dependencies(esd_sanitized_tests ${name}_tests)
    endif()
endfunction()

# esd_fuzzers(LINKS <libs>)
#   every fuzz/<Name>Fuzz.cpp becomes the libFuzzer target fuzz_<name> (lower case); its kept inputs,
#   crashers found earlier among them, live in fuzz/corpus/<name>.
function(esd_fuzzers)
    cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Fuzz.cpp)
    # The test command builds only the fuzzers and what they link, not the windows.
    add_custom_target(esd_fuzzers)
    foreach(src ${sources})
        get_filename_component(base ${src} NAME_WE)
        string(REGEX REPLACE "Fuzz$" "" base ${base})
        string(TOLOWER ${base} name)
        add_executable(fuzz_${name} ${src})
        target_link_libraries(fuzz_${name} PRIVATE ${ARG_LINKS})
        target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
        add_dependencies(esd_fuzzers fuzz_${name})
    endforeach()
endfunction()
