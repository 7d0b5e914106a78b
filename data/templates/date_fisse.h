#pragma once
// Written PDFs carry a fixed time of day in their dates, so that every build
// of the templates and of the guide makes the same bytes.
#include <filesystem>

namespace vel::templates {

// Replaces the time of day in every "D:yyyymmddhhmmss" date of a written PDF
// by a fixed one; the length stays, so the cross-reference offsets stay true.
// False when the file cannot be read or written, or holds no such date.
bool fixDates(const std::filesystem::path &file);

} // namespace vel::templates
