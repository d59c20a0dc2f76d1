// Data that the DOS image keeps in its assembly header and the native build
// keeps as ordinary constants.
#pragma once

extern "C" {
// "...\r\n$", the line DOS prints at the handshake.
extern const char Banner[];
// NUL-terminated; the image header's far pointer points at it.
extern const char DeviceDescription[];
extern const char VersionString[];
}
