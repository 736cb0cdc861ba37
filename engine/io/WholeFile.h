// Writing a file whole or not at all: the text goes to a temporary file beside the target and
// is renamed over it, so a reader never sees half of it and a failure leaves the target as it
// was.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// False with a one-line reason in `error` when the text could not be written whole; no
// temporary file is left behind.
bool WriteFileWhole(const std::filesystem::path& target, std::string_view text, std::string& error);

}  // namespace engine
