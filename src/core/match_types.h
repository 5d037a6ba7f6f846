#pragma once
// The shared enumerations of the match vocabulary. Values are stored as 32-bit integers; where one travels
// as text it is the member name exactly as declared here.

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/engine/field_codec.h"

namespace kora {

enum class GameMode : int32_t { TDM = 0, FFA = 1, CTF = 2, DM = 3 };
enum class Team : int32_t { None = 0, Delta = 1, Recon = 2, All = 3 };
enum class MatchState : int32_t { Starting = 0, Playing = 1, Waiting = 2, Finishing = 3 };
enum class GunType : int32_t {
    Shotgun = 0,
    Machinegun = 1,
    Sniper = 2,
    Pistol = 3,
    Burst = 4,
    Grenade = 5,
    Knife = 6
};
enum class AmmunitionType : int32_t { Clips = 0, Bullets = 1 };
enum class RoundStyle : int32_t { Rounds = 0, OneMacht = 1 };
// Staff roles (GameTeamInfo.Role).
enum class Role : int32_t { Admin = 0, Moderator = 1 };

// Member names, in declaration order; "" for a value outside the enumeration.
std::string_view NameOf(GameMode v);
std::string_view NameOf(Team v);
std::string_view NameOf(MatchState v);
std::string_view NameOf(GunType v);
std::string_view NameOf(AmmunitionType v);
std::string_view NameOf(RoundStyle v);
std::string_view NameOf(Role v);

// The member whose name is exactly `name`, in declaration order; none when no member matches.
std::optional<GameMode> GameModeFromName(std::string_view name);
std::optional<Team> TeamFromName(std::string_view name);

// Content reads these enumerations from their number or their member name.
template <>
struct FieldCodec<GameMode> {
    static bool Read(const nlohmann::json& v, GameMode& out, FieldContext& ctx);
};
template <>
struct FieldCodec<GunType> {
    static bool Read(const nlohmann::json& v, GunType& out, FieldContext& ctx);
};
template <>
struct FieldCodec<AmmunitionType> {
    static bool Read(const nlohmann::json& v, AmmunitionType& out, FieldContext& ctx);
};
template <>
struct FieldCodec<Role> {
    static bool Read(const nlohmann::json& v, Role& out, FieldContext& ctx);
};
template <>
struct FieldCodec<Team> {
    static bool Read(const nlohmann::json& v, Team& out, FieldContext& ctx);
};

}  // namespace kora
