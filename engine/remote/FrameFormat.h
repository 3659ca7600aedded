#pragma once
// The frame of the remote-event protocol: an 8-character hexadecimal length
// header (lower-case digits, right-aligned, padded with blanks) followed by
// exactly that many body bytes, with nothing between frames.

#include "model/ProfileFiles.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>

namespace Zuvion {

inline constexpr std::size_t FRAME_HEADER_LENGTH = 8;

// The largest body a reader accepts. A set-profile request carries a whole
// profile (up to 64 MiB in a profile file), and the text archive writes the
// profile's matrix bytes as decimal numbers, up to about 5 characters a byte.
inline constexpr std::size_t MAX_FRAME_BODY = std::size_t(320) * 1024 * 1024;
// The largest body a server reads from its client. Only a set-profile
// request is ever large, and reading one costs about three times its body
// while it is parsed: so a client's frame may be no larger than a profile
// file may be (the text archive is some 3.6 times the profile's bytes for
// training matrices, so profiles of up to about 18 MiB can be sent).
inline constexpr std::size_t MAX_REQUEST_BODY = MAX_PROFILE_FILE_SIZE;

// The header for a body of `length` bytes. False, and `header` untouched, when
// the length does not fit in 8 hexadecimal digits or exceeds `maxBody`.
bool formatFrameHeader(std::size_t length, std::size_t maxBody, std::string& header);

// Reads the body length from the first FRAME_HEADER_LENGTH characters of
// `header`: leading blanks are skipped and the number ends at the first
// character that is not a hexadecimal digit. False when there is no digit at
// all or the number exceeds `maxBody`.
bool parseFrameHeader(const char* header, std::size_t maxBody, std::uint32_t& length);

// The error of a frame that cannot be formatted, parsed or decoded.
std::error_code invalidFrameError();

} // namespace Zuvion
