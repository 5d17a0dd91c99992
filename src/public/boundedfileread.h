// Reading a whole file through the platform layer without letting it block or grow the reader:
// only a regular file, only up to a ceiling, whatever others do to it meanwhile.
#ifndef VELMORA_PUBLIC_BOUNDEDFILEREAD_H
#define VELMORA_PUBLIC_BOUNDEDFILEREAD_H

#include <cstddef>
#include <string>

// The bytes of a regular file of at most maxSize bytes; empty when it cannot be opened or read,
// is larger, or is no regular file: a FIFO or a device is never read, so it cannot block the
// read or feed it without end. Others may read, write and delete the file meanwhile; one that
// grows while it is read still gets no more than the ceiling and one byte of memory. The bytes
// keep room for reserve more behind them, so that a caller may append that many without a copy.
std::string ReadBoundedFile(const std::wstring& path, std::size_t maxSize, std::size_t reserve);

#endif  // VELMORA_PUBLIC_BOUNDEDFILEREAD_H
