#pragma once
// Salted password digests (argon2id, the salt and cost stored inside the digest text). Staff credentials of
// the catalogue and room passwords travel and rest only in this form; checks compare in constant time.

#include <string>
#include <string_view>

namespace kora {

class PasswordDigest {
  public:
    enum class Cost {
        Minimum,      // tests and throwaway data only
        Interactive,  // sign-in and room passwords: about a tenth of a second
    };

    // The digest text, or "" with the error logged when hashing failed (out of memory).
    static std::string Make(std::string_view password, Cost cost = Cost::Interactive);
    // True when `digest` is a well-formed digest of `password`. A malformed or empty digest never matches.
    static bool Matches(std::string_view digest, std::string_view password);

    // The value of a room's password property: "" for an open room (empty password), else a digest.
    static std::string ForRoom(std::string_view password, Cost cost = Cost::Interactive);
    // Whether `typed` opens a room whose password property is `digest`.
    static bool OpensRoom(std::string_view digest, std::string_view typed);
};

}  // namespace kora
