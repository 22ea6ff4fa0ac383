# Turns a weight file of the learned evaluation or of the move policy into C++ constants: run as
#   cmake -DWEIGHTS=EvalWeights.txt -DOUT=EvalWeights.inc [-DPREFIX=WeightFile] -P EvalWeights.cmake
# which names them PREFIXScale, PREFIXBias and PREFIXLines.
# The file holds "scale N", "bias N" and one line "DDDD MOVER OTHER" per code set (the four
# line codes largest first, then the weights in the two roles); '#' starts a comment line.
if(NOT DEFINED PREFIX)
    set(PREFIX WeightFile)
endif()
file(STRINGS ${WEIGHTS} Lines)
set(Scale "")
set(Bias "")
set(Entries "")
set(LineNumber 0)
foreach(Line IN LISTS Lines)
    math(EXPR LineNumber "${LineNumber} + 1")
    string(STRIP "${Line}" Line)
    if(Line STREQUAL "" OR Line MATCHES "^#")
        continue()
    elseif(Line MATCHES "^scale +(-?[0-9]+)$")
        set(Scale ${CMAKE_MATCH_1})
    elseif(Line MATCHES "^bias +(-?[0-9]+)$")
        set(Bias ${CMAKE_MATCH_1})
    elseif(Line MATCHES "^([0-9])([0-9])([0-9])([0-9]) +(-?[0-9]+) +(-?[0-9]+)$")
        # Leading zeros would read as octal in C++.
        math(EXPR Digits "${CMAKE_MATCH_1}${CMAKE_MATCH_2}${CMAKE_MATCH_3}${CMAKE_MATCH_4}")
        string(APPEND Entries "    {${Digits}, ${CMAKE_MATCH_5}, ${CMAKE_MATCH_6}},\n")
    else()
        message(FATAL_ERROR "${WEIGHTS}:${LineNumber}: not a weight line: ${Line}")
    endif()
endforeach()
if(Scale STREQUAL "" OR Bias STREQUAL "")
    message(FATAL_ERROR "${WEIGHTS}: the scale or the bias is missing")
endif()
file(WRITE ${OUT} "// Generated from ${WEIGHTS}; do not edit.\n"
     "constexpr int32_t ${PREFIX}Scale = ${Scale};\n"
     "constexpr int32_t ${PREFIX}Bias = ${Bias};\n"
     "constexpr TWeightLine ${PREFIX}Lines[] = {\n${Entries}};\n")
