// The identification texts of the data area.
#include "shell/image_symbols.h"

extern "C" {
const char DeviceDescription[] = "WYse WY-700 Graphics Card 1280x400 B&W";
const char VersionString[] = "   V4.02   12-FEB-91\r\n";
}
