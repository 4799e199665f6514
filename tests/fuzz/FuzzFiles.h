#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

// The fuzz targets that read files get their input written into a scratch folder of this process
// (under TMPDIR, which scripts/fuzz.sh points into the fuzz build folder).
namespace FuzzFiles {

// Replaces the file `name` in the scratch folder with the input and returns its path.
QString write(const char* name, const std::uint8_t* data, std::size_t size);

// Stops the run as a crash, which libFuzzer records with the input, when `holds` is false.
void require(bool holds, const char* what);

} // namespace FuzzFiles
