// The files the tools write, whole or not at all, without taking away
// what stands at the output's name when it is not a plain file.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

// Writes `text` to `path` and returns the empty string, or why it could not.
// A regular file, or none, is replaced by a temporary file written beside it
// and renamed over it: a failed write leaves the old file as it was. The new
// file has `permissions` when given, otherwise those of the file it replaces,
// otherwise those of any new file (0666 less the umask). A FIFO or a device
// is written as it is, and a symbolic link stays a link: what it points to
// is written by the same rules.
std::string write_output_file(const std::string& path, std::string_view text,
                              std::optional<mode_t> permissions = std::nullopt);

// Both names exist and lead to one file (same device, same inode).
bool same_file(const std::string& a, const std::string& b);
