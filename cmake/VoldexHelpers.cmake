# voldex_add_test(NAME SOURCES file... LIBS target... [CASES case...])
# One test executable per unit, run headless with a fixed locale and a timeout (longer under the
# sanitizers). With CASES, each
# case ("function" or "function:data row" of the executable) is a test of its own, NAME_case, so
# that long cases run side by side.
function(voldex_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;CASES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test voldex_test_support ${ARG_LIBS})
    set(tests)
    if(ARG_CASES)
        foreach(case IN LISTS ARG_CASES)
            string(REGEX REPLACE ".*:" "" suffix "${case}")
            add_test(NAME ${name}_${suffix} COMMAND ${name} ${case})
            list(APPEND tests ${name}_${suffix})
        endforeach()
    else()
        add_test(NAME ${name} COMMAND ${name})
        set(tests ${name})
    endif()
    # A sanitizer build runs several times slower, the more so on a machine of two cores.
    set(timeout 120)
    if(VOLDEX_SANITIZE)
        set(timeout 600)
    endif()
    set_tests_properties(${tests} PROPERTIES
        TIMEOUT ${timeout}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;LC_ALL=C.UTF-8;TZ=UTC;QT_LOGGING_RULES=qt.multimedia*=false")
endfunction()
