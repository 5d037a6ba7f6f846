/*
 * Maps a class and a slot to one index from 0 to 15 and uses it for the store key, the current
 * value and the default alike, so the tables here and ClassKey::kLoadoutKeys have to keep the same
 * order. Instance gets the asset once and calls GetID, which fills the current values from the
 * store or the defaults. Edits then live in memory until SaveClass writes them. SetUpClasses
 * carries the values to a gun manager but asks the store whether a key exists, so an unsaved edit
 * counts only where its key is already stored.
 */
#include "loadout/class_manager.h"

#include <array>
#include <memory>

#include "loadout/class_key.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs_store.h"
#include "platform/engine/resources.h"
#include "platform/engine/runtime.h"
#include "platform/engine/string_format.h"

namespace kora {
namespace {

using Field = int gx_ClassManager::*;

// Stored order: class code (Assault, Enginner, Support, Recon) × slot (primary, secundary, knife, grenade).
constexpr std::array<Field, 16> kCurrent = {
    &gx_ClassManager::PrimaryAssault,  &gx_ClassManager::SecundaryAssault,
    &gx_ClassManager::KnifeAssault,    &gx_ClassManager::GrenadeAssault,
    &gx_ClassManager::PrimaryEnginner, &gx_ClassManager::SecundaryEnginner,
    &gx_ClassManager::KnifeEnginner,   &gx_ClassManager::GrenadeEnginner,
    &gx_ClassManager::PrimarySupport,  &gx_ClassManager::SecundarySupport,
    &gx_ClassManager::KnifeSupport,    &gx_ClassManager::GrenadeSupport,
    &gx_ClassManager::PrimaryRecon,    &gx_ClassManager::SecundaryRecon,
    &gx_ClassManager::KnifeRecon,      &gx_ClassManager::GrenadeRecon};
// Parallel to kCurrent: entry i here is the fallback for entry i there, so a reordering has to be
// made in both.
constexpr std::array<Field, 16> kDefault = {
    &gx_ClassManager::DefaulPrimaryAssault,  &gx_ClassManager::DefaulSecundaryAssault,
    &gx_ClassManager::DefaulKnifeAssault,    &gx_ClassManager::DefaulGrenadeAssault,
    &gx_ClassManager::DefaulPrimaryEnginner, &gx_ClassManager::DefaulSecundaryEnginner,
    &gx_ClassManager::DefaulKnifeEnginner,   &gx_ClassManager::DefaulGrenadeEnginner,
    &gx_ClassManager::DefaulPrimarySupport,  &gx_ClassManager::DefaulSecundarySupport,
    &gx_ClassManager::DefaulKnifeSupport,    &gx_ClassManager::DefaulGrenadeSupport,
    &gx_ClassManager::DefaulPrimaryRecon,    &gx_ClassManager::DefaulSecundaryRecon,
    &gx_ClassManager::DefaulKnifeRecon,      &gx_ClassManager::DefaulGrenadeRecon};

constexpr PlayerClass kByCode[4] = {PlayerClass::Assault, PlayerClass::Engineer, PlayerClass::Support,
                                    PlayerClass::Recon};
constexpr std::string_view kSlotNames[4] = {"primary", "secondary", "knife", "grenade"};

// Four slots per class in class code order: Support (code 2) with the knife (slot 2) gives 2 * 4 +
// 2 = 10, which is KnifeSupport. Callers test for -1 before they index a table.
int Index(PlayerClass pc, int slot) {
    const int code = gx_ClassManager::ClassCode(pc);
    if (code < 0 || slot < 0 || slot > 3) return -1;
    return code * 4 + slot;
}

struct ClassManagerState {
    std::shared_ptr<gx_ClassManager> asset;
};

// The designer's record field for a slot.
int& RecordSlot(PlayerClassLoadOut& r, int slot) {
    // Returns a reference so that SetUpClasses can compare and overwrite the record in place. The
    // grenade, slot 3, is kept in Special.
    switch (slot) {
        case 0:
            return r.primary;
        case 1:
            return r.secondary;
        case 2:
            return r.Knife;
        default:
            return r.Special;
    }
}

}  // namespace

// Only the defaults are fields of the asset, under names such as "DefaulKnifeRecon"; the current
// values come from GetID. kNames has to follow the order of kDefault.
KORA_STRUCT(gx_ClassManager) {
    static constexpr std::string_view kNames[16] = {
        "PrimaryAssault",  "SecundaryAssault",  "KnifeAssault",  "GrenadeAssault",
        "PrimaryEnginner", "SecundaryEnginner", "KnifeEnginner", "GrenadeEnginner",
        "PrimarySupport",  "SecundarySupport",  "KnifeSupport",  "GrenadeSupport",
        "PrimaryRecon",    "SecundaryRecon",    "KnifeRecon",    "GrenadeRecon"};
    for (size_t i = 0; i < kDefault.size(); ++i)
        d.Field(Format("Defaul{0}", kNames[i]), kDefault[i]);
}

gx_ClassManager* gx_ClassManager::Instance() {
    ClassManagerState& s = Runtime::Get().Service<ClassManagerState>();
    if (!s.asset) {
        s.asset = Resources::Load<gx_ClassManager>("ClassManager");
        if (!s.asset) {
            Debug::LogWarning("ClassManager: no class loadout asset; using the code defaults");
            s.asset = std::make_shared<gx_ClassManager>();
        }
        // Runs for the loaded asset and for the code defaults alike, once. Later changes in the
        // store are not picked up until GetID is called again.
        s.asset->GetID();
    }
    return s.asset.get();
}

int gx_ClassManager::ClassCode(PlayerClass pc) {
    for (int code = 0; code < 4; ++code)
        if (kByCode[code] == pc) return code;
    return -1;
}

std::string_view gx_ClassManager::KeyOf(PlayerClass pc, int slot) {
    const int i = Index(pc, slot);
    return i < 0 ? std::string_view() : ClassKey::kLoadoutKeys[i];
}

int* gx_ClassManager::Current(PlayerClass pc, int slot) {
    const int i = Index(pc, slot);
    return i < 0 ? nullptr : &(this->*kCurrent[static_cast<size_t>(i)]);
}

int gx_ClassManager::CurrentOr(PlayerClass pc, int slot, int fallback) const {
    const int i = Index(pc, slot);
    return i < 0 ? fallback : this->*kCurrent[static_cast<size_t>(i)];
}

void gx_ClassManager::GetID() {
    if (PlayerPrefs::HasKey(ClassKey::ClassType)) {
        const int code = PlayerPrefs::GetInt(ClassKey::ClassType);
        // A stored code outside 0 to 3 leaves m_Class as it was; only an absent key resets it to
        // Assault.
        if (code >= 0 && code < 4) m_Class = kByCode[code];
    } else {
        m_Class = PlayerClass::Assault;
    }
    for (size_t i = 0; i < kCurrent.size(); ++i) {
        const std::string_view key = ClassKey::kLoadoutKeys[i];
        this->*kCurrent[i] = PlayerPrefs::HasKey(key) ? PlayerPrefs::GetInt(key, 0) : this->*kDefault[i];
    }
}

void gx_ClassManager::SaveClass() const {
    // Writes untouched defaults too, so afterwards all sixteen keys exist and SetUpClasses
    // considers each slot as chosen by the player. m_Class is not stored here.
    for (size_t i = 0; i < kCurrent.size(); ++i)
        PlayerPrefs::SetInt(ClassKey::kLoadoutKeys[i], this->*kCurrent[i]);
    Debug::Log("Class saved!");
}

// The current values in memory stay as they are; a following GetID brings back the defaults.
void gx_ClassManager::DeleteKeys() const {
    // Primary keys of the four classes first, then secundary, knife and grenade.
    for (int slot = 0; slot < 4; ++slot)
        for (int code = 0; code < 4; ++code)
            PlayerPrefs::DeleteKey(ClassKey::kLoadoutKeys[code * 4 + slot]);
    Debug::Log("Keys Cleaned!");
}

void gx_ClassManager::SetUpClasses(ClassLoadOutTarget& gm) const {
    for (PlayerClass pc : kByCode) {
        PlayerClassLoadOut& record = gm.LoadOutOf(pc);
        for (int slot = 0; slot < 4; ++slot) {
            // Only a choice the player stored replaces the designer's record: the soldier's own loadout
            // holds until the class screen is used.
            if (!PlayerPrefs::HasKey(KeyOf(pc, slot))) continue;
            const int id = CurrentOr(pc, slot, -1);
            int& field = RecordSlot(record, slot);
            // An id the record already holds needs no slot check and gives no warning.
            if (id == field) continue;
            if (gm.TakesInSlot(id, static_cast<LoadOutSlot>(slot))) {
                field = id;
            } else {
                Debug::LogWarning(Format("{0} {1}: weapon {2} cannot go into this slot; keeping weapon {3}",
                                         NameOf(pc), kSlotNames[slot], id, field));
            }
        }
    }
    // The equipment is filled after the loop so that it sees the updated records. A match class
    // without a code leaves the equipment as it is.
    const PlayerClass match = gm.MatchClass();
    if (ClassCode(match) < 0) return;
    gm.FillEquipment(gm.LoadOutOf(match));
}

}  // namespace kora
