#pragma once
// Option and variable names read as words: "--db-password", "API_TOKEN", "keyStorePassword" name a secret;
// "--password-file", "--token-limit", "--key-type", "--public-key", "PasswordAuthentication" name something
// about one. A name is split into words at "-", "_", "." and where a lower-case letter meets a capital; it
// names a secret when one of its words does and no word after it says the value is something else.

#include <string_view>

namespace quorvel::SecretNames {

// "--password", "api_key", "GITHUB_TOKEN", "--client-secret", "/p" is not one (too short to say).
bool isSecretName(std::string_view name);

// A value that names where a secret is kept rather than the secret: "/etc/openvpn/creds.txt",
// "~/.vnc/passwd", "server.key".
bool isFilePath(std::string_view value);

} // namespace quorvel::SecretNames
