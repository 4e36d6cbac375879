// The SHA-256 digest of bytes in base64, as a Content-Security-Policy names
// the inline script and style sheet it allows ('sha256-...').
#pragma once

#include <string>
#include <string_view>

// The 32 bytes of the SHA-256 digest of `bytes`.
std::string Sha256(std::string_view bytes);

// `bytes` in base64, with '=' padding.
std::string Base64(std::string_view bytes);
