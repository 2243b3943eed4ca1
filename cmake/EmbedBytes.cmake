# Writes a file's bytes as a C++ array with its exact length:
#   cmake -DINPUT=FILE -DSYMBOL=NAME -DHEADER=HEADER.h -DOUTPUT=FILE.cpp -P EmbedBytes.cmake
# Run at build time, so that every compiler's build embeds the same bytes.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
if(size EQUAL 0)
    message(FATAL_ERROR "${INPUT} is empty")
endif()
# Sixteen bytes a line.
set(lines "")
set(at 0)
while(at LESS digits)
    string(SUBSTRING "${hex}" ${at} 32 line)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1, " line "${line}")
    string(STRIP "${line}" line)
    string(APPEND lines "    ${line}\n")
    math(EXPR at "${at} + 32")
endwhile()
get_filename_component(name "${INPUT}" NAME)
file(WRITE "${OUTPUT}.new"
    "// ${name}, embedded at build time. Do not edit.\n"
    "#include \"${HEADER}\"\n\n"
    "const unsigned char ${SYMBOL}[] = {\n${lines}};\n"
    "const size_t ${SYMBOL}_SIZE = ${size};\n")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
