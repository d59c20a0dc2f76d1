# Turns the linked real-mode ELF into WY700.DRV and writes image_layout.h,
# the layout figures the native build reports so that both builds give the
# same size. Run by driver/realmode.cmake as
#   cmake -DNM= -DOBJCOPY= -DMZPACK= -DELF= -DBIN= -DDRV= -DLAYOUT= -DSTAMP= -P pack_image.cmake

foreach(var NM OBJCOPY MZPACK ELF BIN DRV LAYOUT STAMP)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "pack_image.cmake: ${var} not set")
  endif()
endforeach()

# Nothing may be left undefined: no libgcc, no C library, no weak hole.
execute_process(COMMAND ${NM} -u ${ELF} OUTPUT_VARIABLE undefined RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${ELF}")
endif()
string(STRIP "${undefined}" undefined)
if(NOT undefined STREQUAL "")
  message(FATAL_ERROR "WY700.DRV: undefined symbols (the image links no libraries):\n${undefined}")
endif()

execute_process(COMMAND ${NM} ${ELF} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
function(symbol name out)
  if(NOT symbols MATCHES "([0-9a-fA-F]+) [A-Za-z] ${name}\n")
    message(FATAL_ERROR "WY700.DRV: symbol ${name} missing")
  endif()
  set(${out} "0x${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()
symbol(wy700DataStart data_start)
symbol(wy700ImageEnd image_end)
symbol(wy700StackTop stack_top)
symbol(wy700ProgramEntry program_entry)
math(EXPR data_start "${data_start}")
math(EXPR image_end "${image_end}")
math(EXPR stack_top "${stack_top}")
math(EXPR program_entry "${program_entry}")

# Where the driver's state record lies, so that hosts can compare it.
execute_process(COMMAND ${NM} -S ${ELF} OUTPUT_VARIABLE sized_symbols RESULT_VARIABLE rc)
if(NOT sized_symbols MATCHES "([0-9a-fA-F]+) ([0-9a-fA-F]+) [A-Za-z] _ZN5wy7005stateE\n")
  message(FATAL_ERROR "WY700.DRV: the state record wy700::state is missing")
endif()
math(EXPR state_offset_hex "0x${CMAKE_MATCH_1}" OUTPUT_FORMAT HEXADECIMAL)
math(EXPR state_bytes "0x${CMAKE_MATCH_2}")

# The image's symbols beside it (WY700.SYM): the file itself carries none,
# and the tool's profile and size listings name functions from these. One
# line per symbol in address order: offset, size (when the symbol has one),
# nm's kind letter and the demangled name. Symbols outside the load module
# (the link-time optimiser's file markers) are left out.
get_filename_component(drv_dir ${DRV} DIRECTORY)
get_filename_component(drv_stem ${DRV} NAME_WE)
set(symbol_file ${drv_dir}/${drv_stem}.SYM)
execute_process(COMMAND ${NM} -S -C -n --defined-only ${ELF} OUTPUT_VARIABLE listed RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${ELF}")
endif()
string(REPLACE ";" "\\;" listed "${listed}")
string(REPLACE "\n" ";" listed "${listed}")
set(symbol_text "# WY700.DRV symbols: offset [size] kind name\n")
foreach(line IN LISTS listed)
  if(line MATCHES "^([0-9a-fA-F]+) ")
    math(EXPR at "0x${CMAKE_MATCH_1}")
    if(at LESS_EQUAL image_end)
      string(APPEND symbol_text "${line}\n")
    endif()
  endif()
endforeach()
file(WRITE ${symbol_file}.tmp "${symbol_text}")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${symbol_file}.tmp ${symbol_file})
file(REMOVE ${symbol_file}.tmp)

execute_process(COMMAND ${OBJCOPY} -O binary ${ELF} ${BIN} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objcopy failed on ${ELF}")
endif()
file(SIZE ${BIN} module_bytes)

# The segment word of the header's far pointer to DeviceDescription.
set(device_description_segment_word 5)
# The packer refuses a flat image that is not exactly the linked image.
execute_process(COMMAND ${MZPACK} ${BIN} ${DRV} --size ${image_end} --reloc ${device_description_segment_word}
                        --entry ${program_entry} --stack ${stack_top}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "mzpack failed")
endif()

math(EXPR last_byte "${image_end} - ${data_start} - 1")
math(EXPR load_paragraphs "(${image_end} + 15) / 16")
math(EXPR data_start_hex "${data_start}" OUTPUT_FORMAT HEXADECIMAL)
math(EXPR last_byte_hex "${last_byte}" OUTPUT_FORMAT HEXADECIMAL)
math(EXPR load_paragraphs_hex "${load_paragraphs}" OUTPUT_FORMAT HEXADECIMAL)
set(text "// Generated from the linked WY700.DRV; do not edit.
#pragma once
#define WY700_IMAGE_DATA_START ${data_start_hex}
#define WY700_IMAGE_DATA_LAST_BYTE ${last_byte_hex}
#define WY700_IMAGE_LOAD_PARAGRAPHS ${load_paragraphs_hex}
#define WY700_IMAGE_STATE_OFFSET ${state_offset_hex}
#define WY700_IMAGE_STATE_BYTES ${state_bytes}
")
# Rewritten only when it changes, so the native build is not rebuilt for nothing.
file(WRITE ${LAYOUT}.tmp "${text}")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${LAYOUT}.tmp ${LAYOUT})
file(REMOVE ${LAYOUT}.tmp)
file(TOUCH ${STAMP})
math(EXPR size_paragraphs "${data_start} / 16 + ${last_byte} / 16 + 2")
message(STATUS "WY700.DRV: load module ${module_bytes} bytes (${load_paragraphs} paragraphs), "
               "data area at ${data_start_hex}, reported size ${size_paragraphs} paragraphs")
