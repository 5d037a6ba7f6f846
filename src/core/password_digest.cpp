#include "core/password_digest.h"

#include <sodium.h>

#include "platform/engine/log.h"

namespace kora {
namespace {

bool SodiumReady() {
    // sodium_init is idempotent and thread-safe; it fails only when no entropy source exists.
    if (sodium_init() < 0) {
        Debug::LogError("PasswordDigest: the crypto library could not be initialised");
        return false;
    }
    return true;
}

}  // namespace

std::string PasswordDigest::Make(std::string_view password, Cost cost) {
    if (!SodiumReady()) return {};
    const unsigned long long ops =
        cost == Cost::Minimum ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const size_t mem =
        cost == Cost::Minimum ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), ops, mem,
                              crypto_pwhash_ALG_ARGON2ID13) != 0) {
        Debug::LogError("PasswordDigest: hashing failed (out of memory)");
        return {};
    }
    return out;
}

bool PasswordDigest::Matches(std::string_view digest, std::string_view password) {
    if (digest.empty() || digest.size() >= crypto_pwhash_STRBYTES || !SodiumReady()) return false;
    // The verifier wants a terminated string of at most STRBYTES - 1 characters.
    char text[crypto_pwhash_STRBYTES] = {};
    digest.copy(text, digest.size());
    if (std::string_view(text, digest.size()).rfind("$argon2id$", 0) != 0) return false;
    // Recomputes with the stored salt and cost and compares the results in constant time.
    return crypto_pwhash_str_verify(text, password.data(), password.size()) == 0;
}

std::string PasswordDigest::ForRoom(std::string_view password, Cost cost) {
    return password.empty() ? std::string() : Make(password, cost);
}

bool PasswordDigest::OpensRoom(std::string_view digest, std::string_view typed) {
    if (digest.empty()) return typed.empty();
    return Matches(digest, typed);
}

}  // namespace kora
