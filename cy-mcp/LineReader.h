#pragma once

#include <optional>
#include <string>
#include <string_view>

// Reads a descriptor line by line: a line ends at a line feed, which is removed; a last line
// without one is still returned at the end of input. Lines have no length limit and come back
// as UTF-8, invalid sequences replaced by U+FFFD. Nothing else is removed.
class LineReader
{
public:
    explicit LineReader(int fd) : fd(fd) {}

    // The next line, valid until the next call; nothing at the end of input or on a read error.
    std::optional<std::string_view> readLine();
    // Whether the line last returned ended at a line feed (the last line of the input may not).
    bool endedAtLineFeed() const { return lineFeed; }

private:
    int fd;
    std::string buffer;
    size_t start = 0;   // first byte of `buffer` not yet returned
    size_t scanned = 0; // bytes before this hold no line feed after `start`
    bool atEnd = false;
    bool lineFeed = false;
    std::string repaired;

    bool fill();
    std::string_view decoded(std::string_view bytes);
};
