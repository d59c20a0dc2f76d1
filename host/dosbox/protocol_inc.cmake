# Writes the DOS host program's include file from the constants of
# host/dosbox/protocol.h, so the program and the tool share one definition.
#   cmake -DHEADER=protocol.h -DOUT=w7host_protocol.inc -P protocol_inc.cmake
file(STRINGS ${HEADER} lines REGEX "^constexpr uint(8|16)_t k[A-Za-z]+ = [0-9A-Fa-fx]+;")
set(text "; Generated from host/dosbox/protocol.h; do not edit.\n")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^constexpr uint(8|16)_t (k[A-Za-z]+) = ([0-9A-Fa-fx]+);.*" "\\2 equ \\3" entry "${line}")
  string(APPEND text "${entry}\n")
endforeach()
file(WRITE ${OUT}.tmp "${text}")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${OUT}.tmp ${OUT})
file(REMOVE ${OUT}.tmp)
