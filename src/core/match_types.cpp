/*
 * Converts the match enumerations to and from text and reads them from JSON content. One name
 * table per enumeration serves both directions: the public functions only choose the table, and
 * the shared templates do the lookup. A bad value gives an empty view or nullopt in the plain
 * lookups, whereas reading content reports it through the FieldContext.
 */
#include "core/match_types.h"

#include <array>
#include <string>

namespace kora {
namespace {

// A name's position in its table is its enumerator's number, so a table must follow the order of
// its enum: kGameModes[2] is "CTF" because GameMode::CTF is 2. The table's length is also the
// upper limit when content is read, so both must change together.
constexpr std::array<std::string_view, 4> kGameModes = {"TDM", "FFA", "CTF", "DM"};
constexpr std::array<std::string_view, 4> kTeams = {"None", "Delta", "Recon", "All"};
constexpr std::array<std::string_view, 4> kMatchStates = {"Starting", "Playing", "Waiting", "Finishing"};
constexpr std::array<std::string_view, 7> kGunTypes = {"Shotgun", "Machinegun", "Sniper", "Pistol",
                                                       "Burst",   "Grenade",    "Knife"};
constexpr std::array<std::string_view, 2> kAmmunitionTypes = {"Clips", "Bullets"};
constexpr std::array<std::string_view, 2> kRoundStyles = {"Rounds", "OneMacht"};
constexpr std::array<std::string_view, 2> kRoles = {"Admin", "Moderator"};

template <class E, size_t N>
std::string_view Name(const std::array<std::string_view, N>& names, E v) {
    const auto i = static_cast<int32_t>(v);
    // An enum variable can hold any int32_t, so both bounds are checked before indexing: Team 3
    // gives "All", Team 4 an empty view.
    return i >= 0 && static_cast<size_t>(i) < N ? names[static_cast<size_t>(i)] : std::string_view{};
}

template <class E, size_t N>
std::optional<E> FromName(const std::array<std::string_view, N>& names, std::string_view name) {
    for (size_t i = 0; i < N; ++i) {
        // The match is exact and case-sensitive: "Recon" is found at index 2 and becomes
        // Team::Recon, while "recon" runs off the end to nullopt.
        if (names[i] == name) return static_cast<E>(i);
    }
    return std::nullopt;
}

// A number inside the enumeration's range, or one of its member names.
template <class E, size_t N>
bool ReadEnum(const std::array<std::string_view, N>& names, const nlohmann::json& v, E& out,
              FieldContext& ctx) {
    if (v.is_string()) {
        auto e = FromName<E>(names, v.get<std::string>());
        if (!e) return ctx.Fail("unknown member name '" + v.get<std::string>() + "'");
        out = *e;
        return true;
    }
    // The number goes into a local first, so a failed read leaves out as the caller had it. For
    // GunType, with seven names, 6 is accepted as Knife and 7 fails.
    int value = 0;
    if (!FieldCodec<int>::Read(v, value, ctx)) return false;
    if (value < 0 || static_cast<size_t>(value) >= N) {
        return ctx.Fail("value " + std::to_string(value) + " is outside the enumeration");
    }
    out = static_cast<E>(value);
    return true;
}

}  // namespace

std::string_view NameOf(GameMode v) {
    return Name(kGameModes, v);
}
std::string_view NameOf(Team v) {
    return Name(kTeams, v);
}
std::string_view NameOf(MatchState v) {
    return Name(kMatchStates, v);
}
std::string_view NameOf(GunType v) {
    return Name(kGunTypes, v);
}
std::string_view NameOf(AmmunitionType v) {
    return Name(kAmmunitionTypes, v);
}
std::string_view NameOf(RoundStyle v) {
    return Name(kRoundStyles, v);
}
std::string_view NameOf(Role v) {
    return Name(kRoles, v);
}

std::optional<GameMode> GameModeFromName(std::string_view name) {
    return FromName<GameMode>(kGameModes, name);
}
std::optional<Team> TeamFromName(std::string_view name) {
    return FromName<Team>(kTeams, name);
}

bool FieldCodec<GameMode>::Read(const nlohmann::json& v, GameMode& out, FieldContext& ctx) {
    return ReadEnum(kGameModes, v, out, ctx);
}
bool FieldCodec<GunType>::Read(const nlohmann::json& v, GunType& out, FieldContext& ctx) {
    return ReadEnum(kGunTypes, v, out, ctx);
}
bool FieldCodec<AmmunitionType>::Read(const nlohmann::json& v, AmmunitionType& out, FieldContext& ctx) {
    return ReadEnum(kAmmunitionTypes, v, out, ctx);
}
bool FieldCodec<Role>::Read(const nlohmann::json& v, Role& out, FieldContext& ctx) {
    return ReadEnum(kRoles, v, out, ctx);
}
bool FieldCodec<Team>::Read(const nlohmann::json& v, Team& out, FieldContext& ctx) {
    return ReadEnum(kTeams, v, out, ctx);
}

}  // namespace kora
