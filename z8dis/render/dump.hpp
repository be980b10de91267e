// The dump page of d, dd and dr: sixteen rows of sixteen bytes with their characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace z8dis {

inline constexpr int DUMP_PAGE_BYTES = 256;

// Appends the header and the sixteen rows of bytes[0..255], the first at address first (the
// row addresses wrap at FFFF), then a line end.
void append_dump_page(std::string& page, std::uint16_t first,
                      const std::uint8_t (&bytes)[DUMP_PAGE_BYTES]);

// The same layout for any number of rows: bytes holds 16 * rows bytes.
void append_dump_rows(std::string& page, std::uint16_t first, const std::uint8_t* bytes,
                      std::size_t rows);

}  // namespace z8dis
