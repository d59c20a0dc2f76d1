// Texts of the image header, shared by the C++ sources and the assembly
// header of the DOS image.
#pragma once

#define WY700_BANNER_TEXT "WY-700 1280 x 400 monochrome display driver V4.02"
