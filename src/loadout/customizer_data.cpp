#include "loadout/customizer_data.h"

#include <charconv>
#include <memory>

#include "platform/engine/component_registry.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs_store.h"
#include "platform/engine/resources.h"
#include "platform/engine/runtime.h"
#include "platform/engine/string_format.h"

namespace kora {

KORA_STRUCT(AttachInfo) {
    d.Field("Name", &AttachInfo::Name);
    d.Field("ID", &AttachInfo::ID);
    d.Field("Description", &AttachInfo::Description);
}
KORA_STRUCT(CamoInfo) {
    d.Field("Name", &CamoInfo::Name);
    d.Field("ID", &CamoInfo::ID);
    d.Field("Camo", &CamoInfo::Camo);
    d.Field("Preview", &CamoInfo::Preview);
    d.Field("Description", &CamoInfo::Description);
}
KORA_STRUCT(ListCustomizer) {
    d.Field("Suppressers", &ListCustomizer::Suppressers);
    d.Field("Sights", &ListCustomizer::Sights);
    d.Field("Foregrips", &ListCustomizer::Foregrips);
    d.Field("Magazines", &ListCustomizer::Magazines);
}
KORA_STRUCT(CustomizerInfo) {
    d.Field("WeaponName", &CustomizerInfo::WeaponName);
    d.Field("Camos", &CustomizerInfo::Camos);
    d.Field("Attachments", &CustomizerInfo::Attachments);
}
KORA_STRUCT(gx_CustomizerData) {
    d.Field("Weapons", &gx_CustomizerData::Weapons);
}

namespace {

struct CustomizerDataState {
    std::shared_ptr<gx_CustomizerData> asset;
};

}  // namespace

// The first match wins if ids repeat. The pointer leads into Camos and holds only while that list
// is unchanged.
const CamoInfo* CustomizerInfo::FindCamo(int id) const {
    for (const CamoInfo& camo : Camos)
        if (camo.ID == id) return &camo;
    return nullptr;
}

gx_CustomizerData* gx_CustomizerData::Instance() {
    CustomizerDataState& s = Runtime::Get().Service<CustomizerDataState>();
    if (!s.asset) {
        s.asset = Resources::Load<gx_CustomizerData>("CustomizerData");
        // The empty asset keeps the result from being null, so callers use it unchecked; with it
        // GetWeapon finds nothing.
        if (!s.asset) s.asset = std::make_shared<gx_CustomizerData>();
    }
    return s.asset.get();
}

const CustomizerInfo* gx_CustomizerData::GetWeapon(std::string_view weaponName) const {
    for (const CustomizerInfo& info : Weapons)
        if (info.WeaponName == weaponName) return &info;
    return nullptr;
}

std::vector<std::string> gx_CustomizerData::GetWeaponStringArray() const {
    std::vector<std::string> names;
    names.reserve(Weapons.size());
    for (const CustomizerInfo& info : Weapons)
        names.push_back(info.WeaponName);
    return names;
}

std::string gx_CustomizerData::GetWeaponKey(std::string_view wname) {
    return Format("cmz.att.{0}", wname);
}

CustomizationIds gx_CustomizerData::LoadAttachmentsForWeapon(std::string_view weapon) {
    const std::string key = GetWeaponKey(weapon);
    if (!PlayerPrefs::HasKey(key)) return {};
    return DecompileLine(PlayerPrefs::GetString(key));
}

void gx_CustomizerData::SaveAttachmentsForWeapon(std::string_view weapon, const CustomizationIds& ids) {
    PlayerPrefs::SetString(GetWeaponKey(weapon), CompileArray(ids));
    // Each save also makes this weapon the one saved last.
    PlayerPrefs::SetString(CustomizerWeaponKey, weapon);
}

std::string gx_CustomizerData::CompileArray(const CustomizationIds& ids) {
    std::string line;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i > 0) line += ',';
        line += std::to_string(ids[i]);
    }
    return line;
}

CustomizationIds gx_CustomizerData::DecompileLine(std::string_view line) {
    CustomizationIds ids{};
    size_t field = 0;
    size_t start = 0;
    // "3,x,,7" gives 3, 0, 0, 7 and, as start then passes the end, a fifth 0 from the initial
    // array. Letting start equal the size reads an empty last field and still keeps substr in
    // range.
    while (field < ids.size() && start <= line.size()) {
        const size_t comma = std::min(line.find(',', start), line.size());
        const std::string_view text = line.substr(start, comma - start);
        int value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // Stored and received lines come from outside: anything but a whole integer reads 0.
        ids[field] = error == std::errc() && end == text.data() + text.size() ? value : 0;
        ++field;
        start = comma + 1;
    }
    return ids;
}

}  // namespace kora
