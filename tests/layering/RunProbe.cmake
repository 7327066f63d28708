# cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DLINKS=... -DREFUSES=<header> -DREACHES=<header>
#       -DREFUSED_PROBE=<target> -DREACHED_PROBE=<target> -P RunProbe.cmake
# A header renamed away would make the refusal pass for the wrong reason.
if(NOT EXISTS ${SOURCE_DIR}/${REFUSES})
    message(FATAL_ERROR "The probe refuses ${REFUSES}, which does not exist: name a header that does")
endif()

function(build_probe target result output)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${target}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    set(${result} ${rc} PARENT_SCOPE)
    set(${output} "${out}" PARENT_SCOPE)
endfunction()

build_probe(${REACHED_PROBE} rc out)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "A source linked to ${LINKS} should build with ${REACHES}:\n${out}")
endif()

build_probe(${REFUSED_PROBE} rc out)
if(rc EQUAL 0)
    message(FATAL_ERROR "A source linked to ${LINKS} reaches ${REFUSES}, which those links must not reach")
endif()
string(FIND "${out}" "${REFUSES}: No such file or directory" gcc_says)
string(FIND "${out}" "'${REFUSES}' file not found" clang_says)
if(gcc_says EQUAL -1 AND clang_says EQUAL -1)
    message(FATAL_ERROR "The probe including ${REFUSES} failed, but not for want of that header:\n${out}")
endif()
message(STATUS "Linked to ${LINKS}: ${REACHES} reached, ${REFUSES} refused")
