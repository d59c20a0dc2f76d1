# WY700.DRV: the driver sources compiled as 16-bit real-mode code (g++ -m16,
# for a 386 or later), linked with our own script and no libraries, and
# packed into a DOS MZ executable by tools/mzpack.cpp.
#
# Outputs: ${PROJECT_BINARY_DIR}/WY700.DRV (WY700_IMAGE_PATH, target
# wy700_image) and ${PROJECT_BINARY_DIR}/generated/image_layout.h (target
# wy700_image_layout), the layout figures the native build reports.

set(WY700_REALMODE_DIR ${WY700_DRIVER_DIR}/platform/realmode)
file(GLOB WY700_REALMODE_SOURCES CONFIGURE_DEPENDS
  ${WY700_REALMODE_DIR}/*.cpp ${WY700_REALMODE_DIR}/*.S)

#
# For size: -Oz; no frame pointer (gcc keeps one for 32-bit x86 otherwise);
# the first three arguments in registers and callee-popped arguments
# (-mregparm=3 -mrtd: the entry stubs call each handler with the argument
# pointer in EAX); -fno-expensive-optimizations costs well under 1% of
# the instructions a call executes and saves about 600 bytes;
# -freg-struct-return returns small records (device points, far pointers)
# in EAX:EDX instead of through a hidden pointer: every function of the
# image is compiled with it and the entry assembly only calls handlers
# that return a plain word, so the convention holds throughout;
# -fno-tree-tail-merge -fno-partial-inlining save about 290 bytes and
# -fno-tree-dse about 350 (the image's speed figures stay within a few
# instructions); -fno-if-conversion -flive-range-shrinkage
# -fno-tree-loop-im -fno-move-loop-invariants save about 370 more, and
# most calls execute slightly fewer instructions with them (the i386 has
# no conditional moves to convert branches to, and hoisted invariants
# mostly end up spilled to the stack); -fno-tree-ch -fno-caller-saves
# save about 25 more (loops are not copied to test at the bottom; a value
# live across a call is not kept in a register the call may change),
# within 1.5% on every speed figure.
set(WY700_REALMODE_CODE_FLAGS
  -m16 -march=i386 -ffreestanding -fno-pic -fno-pie -Oz
  -fomit-frame-pointer -mregparm=3 -mrtd -fno-expensive-optimizations
  -freg-struct-return -fno-tree-tail-merge -fno-partial-inlining -fno-tree-dse
  -fno-if-conversion -flive-range-shrinkage -fno-tree-loop-im -fno-move-loop-invariants
  -fno-tree-ch -fno-caller-saves
  -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-stack-protector
  -fcf-protection=none -mno-sse -mno-mmx -mno-80387 -mpreferred-stack-boundary=2
  -ffunction-sections -fdata-sections -flto)

add_executable(wy700_image_elf ${WY700_DRIVER_SOURCES} ${WY700_REALMODE_SOURCES})
set_target_properties(wy700_image_elf PROPERTIES
  OUTPUT_NAME wy700_image.elf
  LINK_DEPENDS ${WY700_REALMODE_DIR}/image.ld)
target_include_directories(wy700_image_elf PRIVATE ${WY700_DRIVER_DIR})
target_compile_definitions(wy700_image_elf PRIVATE WY700_REALMODE)
# -fno-sanitize=all: a sanitizer build of the host side leaves the image
# as it is.
target_compile_options(wy700_image_elf PRIVATE
  ${WY700_REALMODE_CODE_FLAGS} -fno-sanitize=all
  $<$<COMPILE_LANGUAGE:CXX>:${WY700_DRIVER_FLAGS} -fno-exceptions -fno-rtti>)
target_link_options(wy700_image_elf PRIVATE
  ${WY700_REALMODE_CODE_FLAGS} -fno-sanitize=all -nostdlib -nostartfiles -static -no-pie
  -T ${WY700_REALMODE_DIR}/image.ld
  -Wl,--gc-sections -Wl,--build-id=none -Wl,--no-warn-rwx-segments
  -Wl,-Map=${CMAKE_CURRENT_BINARY_DIR}/wy700_image.map)

# Host-side packer.
add_executable(wy700_mzpack ${PROJECT_SOURCE_DIR}/tools/mzpack.cpp)
target_compile_options(wy700_mzpack PRIVATE -Wall -Wextra)

set(WY700_IMAGE_PATH ${PROJECT_BINARY_DIR}/WY700.DRV CACHE INTERNAL "the DOS driver image")
set(WY700_IMAGE_LAYOUT ${PROJECT_BINARY_DIR}/generated/image_layout.h)
set(WY700_IMAGE_STAMP ${CMAKE_CURRENT_BINARY_DIR}/wy700_image.stamp)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/generated)

add_custom_command(
  OUTPUT ${WY700_IMAGE_PATH} ${WY700_IMAGE_STAMP}
  BYPRODUCTS ${WY700_IMAGE_LAYOUT} ${CMAKE_CURRENT_BINARY_DIR}/wy700_image.bin
  COMMAND ${CMAKE_COMMAND}
    -DNM=${CMAKE_NM} -DOBJCOPY=${CMAKE_OBJCOPY}
    -DMZPACK=$<TARGET_FILE:wy700_mzpack>
    -DELF=$<TARGET_FILE:wy700_image_elf>
    -DBIN=${CMAKE_CURRENT_BINARY_DIR}/wy700_image.bin
    -DDRV=${WY700_IMAGE_PATH}
    -DLAYOUT=${WY700_IMAGE_LAYOUT}
    -DSTAMP=${WY700_IMAGE_STAMP}
    -P ${WY700_REALMODE_DIR}/pack_image.cmake
  DEPENDS wy700_image_elf wy700_mzpack ${WY700_REALMODE_DIR}/pack_image.cmake
  COMMENT "Packing WY700.DRV"
  VERBATIM)
add_custom_target(wy700_image ALL DEPENDS ${WY700_IMAGE_PATH} ${WY700_IMAGE_STAMP})
add_custom_target(wy700_image_layout)
add_dependencies(wy700_image_layout wy700_image)
