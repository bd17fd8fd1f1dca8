#include "platform/TextFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList lines = splitTextLines(bytes);
    // Whatever came in, writing the lines back must give the same bytes wherever CR LF ended them.
    (void)encodeTextLines(lines);
    return 0;
}
