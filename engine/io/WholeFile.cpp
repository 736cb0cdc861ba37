// Whole-file writes through a temporary file and a rename.
#include "engine/io/WholeFile.h"

#include <fstream>
#include <system_error>

namespace engine {

// Writes the text to a temporary file, checks it, then renames it over the target, removing the
// temporary file on failure.
bool WriteFileWhole(const std::filesystem::path& target, std::string_view text,
                    std::string& error) {
    std::error_code ec;
    const std::filesystem::path tmp = target.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        // Checked after the flush, so errors from buffered bytes show before the target is
        // touched.
        if (!out) {
            error = "cannot write " + target.string();
            out.close();
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    std::filesystem::rename(tmp, target, ec);
    if (ec) {
        error = "cannot write " + target.string() + ": " + ec.message();
        // The message is built first because this call overwrites ec.
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace engine
