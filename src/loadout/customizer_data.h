#pragma once
// The customizable weapons (attachments per category and camouflages) and the stored customization of each:
// "cmz.att.{weapon}" holds five integers joined by "," (suppressor, sight, foregrip, magazine, camouflage),
// "cmz.cweapon" the weapon saved last. One asset per runtime, loaded from the resource "CustomizerData".
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/media/material.h"

namespace kora {

enum class gx_AttachType : int32_t { Suppressers = 0, Sights = 1, Foregrips = 2, Magazine = 3, Camo = 4 };

// A customization: entries 0-3 are attachment positions, entry 4 a camouflage id.
using CustomizationIds = std::array<int, 5>;

struct AttachInfo {
    std::string Name;
    int ID = 0;
    std::string Description;
};

struct CamoInfo {
    std::string Name;
    int ID = 0;
    Material Camo;
    std::string Preview;  // texture shown in the camouflage list
    std::string Description;
};

// Category k (0 suppressor, 1 sight, 2 foregrip, 3 magazine) of a record holding the four lists; null for any
// other k.
template <class Lists>
auto* CategoryList(Lists& lists, int category) {
    switch (category) {
        case 0:
            return &lists.Suppressers;
        case 1:
            return &lists.Sights;
        case 2:
            return &lists.Foregrips;
        case 3:
            return &lists.Magazines;
        default:
            return static_cast<decltype(&lists.Suppressers)>(nullptr);
    }
}

struct ListCustomizer {
    std::vector<AttachInfo> Suppressers, Sights, Foregrips, Magazines;
    const std::vector<AttachInfo>* Of(int category) const { return CategoryList(*this, category); }
};

struct CustomizerInfo {
    std::string WeaponName;
    std::vector<CamoInfo> Camos;
    ListCustomizer Attachments;
    const CamoInfo* FindCamo(int id) const;
};

class gx_CustomizerData {
  public:
    static constexpr std::string_view CustomizerWeaponKey = "cmz.cweapon";

    std::vector<CustomizerInfo> Weapons;

    // The runtime's asset; an empty one (with the error logged) when the resource is missing or malformed.
    static gx_CustomizerData* Instance();

    const CustomizerInfo* GetWeapon(std::string_view weaponName) const;
    std::vector<std::string> GetWeaponStringArray() const;
    static std::string GetWeaponKey(std::string_view wname);
    // Five zeros when nothing is stored for the weapon.
    static CustomizationIds LoadAttachmentsForWeapon(std::string_view weapon);
    static void SaveAttachmentsForWeapon(std::string_view weapon, const CustomizationIds& ids);
    static std::string CompileArray(const CustomizationIds& ids);
    // The first five fields as integers; a missing or non-numeric field reads 0, fields beyond the fifth are
    // ignored.
    static CustomizationIds DecompileLine(std::string_view line);
};

}  // namespace kora
