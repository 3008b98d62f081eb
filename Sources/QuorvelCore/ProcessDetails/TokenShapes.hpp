#pragma once
// Tokens of well-known services have shapes of their own ("ghp_…", "xoxb-…", "eyJ….eyJ….…", "hvs.…",
// "AKIA…"), so they are recognised wherever they stand in an argument: alone, in a URL's user part, after
// an option of a tool no rule knows.

#include <string>
#include <string_view>

namespace quorvel::TokenShapes {

// `text` with each token of a known shape replaced by `hidden`; an AWS access key id takes the secret key
// written right after it (after ":", "=", "," or blanks) along. One pass, linear in the text's length.
std::string masked(const std::string& text, std::string_view hidden);

// Whether `text` ends with an AWS access key id, whose secret key may come as the next argument.
bool endsWithAwsKeyID(std::string_view text);

// Whether `text` is shaped like an AWS secret access key: 40 characters of base64.
bool isAwsSecretKey(std::string_view text);

} // namespace quorvel::TokenShapes
