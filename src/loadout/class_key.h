#pragma once
// Stored-format key names of the class loadouts. They are matched letter for letter by stored files: the four
// Support keys end in one space, and "Enginner"/"Secundary" are spelled so.
#include <string_view>

namespace kora::ClassKey {

inline constexpr std::string_view PrimaryAssault = "PrimaryIDAssault";
inline constexpr std::string_view SecundaryAssault = "SecundaryIDAssault";
inline constexpr std::string_view KnifeAssault = "KnifeIDAssault";
inline constexpr std::string_view GrenadeAssault = "GrenadeIDAssault";
inline constexpr std::string_view PrimaryEnginner = "PrimaryIDEnginner";
inline constexpr std::string_view SecundaryEnginner = "SecundaryIDEnginner";
inline constexpr std::string_view KnifeEnginner = "KnifeIDEnginner";
inline constexpr std::string_view GrenadeEnginner = "GrenadeIDEnginner";
inline constexpr std::string_view PrimarySupport = "PrimaryIDSupport ";
inline constexpr std::string_view SecundarySupport = "SecundaryIDSupport ";
inline constexpr std::string_view KnifeSupport = "KnifeIDSupport ";
inline constexpr std::string_view GrenadeSupport = "GrenadeIDSupport ";
inline constexpr std::string_view PrimaryRecon = "PrimaryIDRecon";
inline constexpr std::string_view SecundaryRecon = "SecundaryIDRecon";
inline constexpr std::string_view KnifeRecon = "KnifeIDRecon";
inline constexpr std::string_view GrenadeRecon = "GrenadeIDRecon";
inline constexpr std::string_view ClassType = "ClassID";

// The sixteen loadout keys in stored order: Assault, Enginner, Support, Recon; per class primary, secundary,
// knife, grenade.
inline constexpr std::string_view kLoadoutKeys[16] = {
    PrimaryAssault, SecundaryAssault, KnifeAssault,   GrenadeAssault,   PrimaryEnginner, SecundaryEnginner,
    KnifeEnginner,  GrenadeEnginner,  PrimarySupport, SecundarySupport, KnifeSupport,    GrenadeSupport,
    PrimaryRecon,   SecundaryRecon,   KnifeRecon,     GrenadeRecon};

}  // namespace kora::ClassKey
