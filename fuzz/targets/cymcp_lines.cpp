// What the application or the agent writes to the helper, read line by line: the lines joined
// with their line feeds give back the input (after the UTF-8 repair).

#include "LineReader.h"
#include "MemoryFile.h"
#include "Utf8.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const int fd = Fuzz::memoryFile("cymcp-lines", data, size);
    if (fd < 0)
        return 0;
    LineReader reader(fd);
    std::string joined;
    while (const auto line = reader.readLine()) {
        joined.append(*line);
        if (reader.endedAtLineFeed())
            joined.push_back('\n');
    }
    ::close(fd);
    // Repaired per line: a line feed never belongs to a character, so the same as repairing
    // the whole input.
    if (joined != Utf8::repaired(std::string_view(reinterpret_cast<const char *>(data), size))) {
        std::fprintf(stderr, "property broken: the lines do not give back the input\n");
        std::abort();
    }
    return 0;
}
